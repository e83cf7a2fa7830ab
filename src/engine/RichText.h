#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

// Splits a label into coloured runs: "<color=#rrggbbaa>text</color>" (also
// #rrggbb) changes the colour of its text; anything else is literal text.
struct TextRun {
  std::string text;
  Color color;
  bool operator==(const TextRun&) const = default;
};
std::vector<TextRun> ParseRichText(const std::string& text, Color base);
// The text with every colour tag removed.
std::string StripRichText(const std::string& text);
