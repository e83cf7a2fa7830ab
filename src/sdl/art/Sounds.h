#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Names of the clips SynthesizeClip knows: "Click", "Deal", "Flip", "TouchCard".
std::vector<std::string> ClipNames();

// A short mono clip of signed 16-bit samples at sampleRate, made from
// scratch every time (no sound files). Empty for an unknown name or a rate
// that is not positive.
std::vector<int16_t> SynthesizeClip(const std::string& name, int sampleRate);

}  // namespace art
