/*
 * Scans a label once, left to right, gathering text in the colour on top of a stack. A valid
 * opening tag pushes a colour and a closing tag pops it. Stripping joins the runs of the same
 * parse, so both agree on what counts as a tag.
 */
#include "engine/RichText.h"

#include <cctype>

namespace {
// Two digits make a channel: "ff" gives 15 * 16 + 15 = 255, so 1.0. Six digits leave alpha at 255;
// out is written only on success.
bool ParseHex(const std::string& s, size_t pos, size_t len, Color& out) {
  if (len != 6 && len != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < len / 2; ++i) {
    unsigned byte = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[pos + i * 2 + k])));
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      byte = byte * 16 + static_cast<unsigned>(d);
    }
    v[i] = byte;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}
}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, Color base) {
  std::vector<TextRun> runs;
  std::vector<Color> stack{base};
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    if (!runs.empty() && runs.back().color == stack.back())
      runs.back().text += current;
    else
      runs.push_back({current, stack.back()});
    current.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 8, "<color=#") == 0) {
      size_t close = text.find('>', i);
      Color c;
      if (close != std::string::npos && ParseHex(text, i + 8, close - (i + 8), c)) {
        flush();
        stack.push_back(c);
        i = close + 1;
        continue;
      }
    } else if (text.compare(i, 8, "</color>") == 0 && stack.size() > 1) {
      // The base colour stays on the stack, so a closing tag with nothing open is kept as text.
      flush();
      stack.pop_back();
      i += 8;
      continue;
    }
    // A malformed tag also ends up here and is copied character by character.
    current += text[i++];
  }
  flush();
  return runs;
}

std::string StripRichText(const std::string& text) {
  std::string out;
  for (auto& r : ParseRichText(text, Color::White())) out += r.text;
  return out;
}
