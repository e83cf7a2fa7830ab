#pragma once
// Shared by the fuzz targets: a scratch data directory for the readers that
// take their text from a file, and a failure that stops the fuzzer with a
// message (a broken property is a finding like a crash).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// A fresh directory of this process, removed at exit.
const std::string& ScratchDir();
// Replaces `path` with exactly `text`.
void WriteFile(const std::string& path, std::string_view text);
// Lets go of what a run left in process-wide state (the log's recent lines),
// so that the leak check sees a run that freed what it took.
void EndRun();
// Prints the message and aborts.
[[noreturn]] void Fail(const std::string& what);

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace fuzz
