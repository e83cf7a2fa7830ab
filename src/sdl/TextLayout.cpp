/*
 * Splits coloured runs into words, spaces and newlines, places the words greedily on lines, and
 * blends one pixel rectangle over another. LayoutText first places words from the left, then
 * shifts the pieces for centre or right alignment, since the widest line is known only at the end.
 * No state is kept between calls, and text widths come from the caller's `measure`.
 */
#include "sdl/TextLayout.h"

#include <algorithm>

namespace frontend {

namespace {
struct Fragment {
  std::string text;
  Color color;
};
struct Atom {
  enum class Kind { Word, Space, Newline } kind;
  std::vector<Fragment> fragments;  // Word only: one per colour inside the word
};

// A word goes on across runs, so a colour change inside it is no place to break: "ab" in red, then
// "cd" in blue, is one Word with two fragments.
std::vector<Atom> Tokenize(const std::vector<TextRun>& runs) {
  std::vector<Atom> atoms;
  bool inWord = false;
  for (const TextRun& run : runs) {
    for (char c : run.text) {
      if (c == ' ' || c == '\n') {
        atoms.push_back({c == ' ' ? Atom::Kind::Space : Atom::Kind::Newline, {}});
        inWord = false;
        continue;
      }
      if (c == '\r') continue;
      if (!inWord) {
        atoms.push_back({Atom::Kind::Word, {}});
        inWord = true;
      }
      auto& frags = atoms.back().fragments;
      if (frags.empty() || !(frags.back().color == run.color)) frags.push_back({{}, run.color});
      frags.back().text += c;
    }
  }
  return atoms;
}
}  // namespace

TextBlock LayoutText(const std::vector<TextRun>& runs, int maxWidth, HAlign align, const MeasureText& measure) {
  TextBlock block;
  const int spaceWidth = measure(" ");
  int line = 0, lineX = 0, spaces = 0;
  bool lineHasWord = false;
  size_t lineStart = 0;  // first piece of the current line

  auto finishLine = [&] {
    block.lineWidths.push_back(lineX);
    ++line;
    lineX = 0;
    spaces = 0;
    lineHasWord = false;
    lineStart = block.pieces.size();
  };

  for (const Atom& atom : Tokenize(runs)) {
    if (atom.kind == Atom::Kind::Newline) {
      finishLine();
      continue;
    }
    if (atom.kind == Atom::Kind::Space) {
      ++spaces;
      continue;
    }
    std::vector<int> widths;
    int wordWidth = 0;
    for (auto& f : atom.fragments) {
      widths.push_back(measure(f.text));
      wordWidth += widths.back();
    }
    // At a limit of 100, with 60 used and a space of 5, a word of 35 still fits and one of 36
    // moves down. Without `lineHasWord`, a word wider than the limit would leave an empty line
    // above it.
    if (lineHasWord && maxWidth > 0 && lineX + spaces * spaceWidth + wordWidth > maxWidth) {
      finishLine();  // the spaces at a break are dropped
    }
    int x = lineX + spaces * spaceWidth;
    std::string gap(static_cast<size_t>(spaces), ' ');
    for (size_t i = 0; i < atom.fragments.size(); ++i) {
      const Fragment& f = atom.fragments[i];
      // `lineStart` keeps the first word of a line from being glued to the last piece of the line
      // above.
      bool joinable = block.pieces.size() > lineStart && block.pieces.back().color == f.color;
      if (joinable) {
        block.pieces.back().text += (i == 0 ? gap : std::string()) + f.text;
      } else {
        block.pieces.push_back({f.text, f.color, x, line});
      }
      x += widths[i];
    }
    lineX = x;
    spaces = 0;
    lineHasWord = true;
  }
  // The last line is recorded even when empty, so max_element below has at least one width to
  // find.
  block.lineWidths.push_back(lineX);

  block.width = *std::max_element(block.lineWidths.begin(), block.lineWidths.end());
  if (align != HAlign::Left) {
    for (auto& p : block.pieces) {
      // In a block 100 wide, a line of 60 has a slack of 40: centred it moves by 20, right-aligned
      // by 40.
      int slack = block.width - block.lineWidths[static_cast<size_t>(p.line)];
      p.x += align == HAlign::Center ? slack / 2 : slack;
    }
  }
  return block;
}

void BlendOver(uint32_t* dst, int dstW, int dstH, int dstPitch, const uint32_t* src, int srcW, int srcH, int srcPitch,
               int x, int y) {
  for (int sy = 0; sy < srcH; ++sy) {
    int dy = y + sy;
    if (dy < 0 || dy >= dstH) continue;
    for (int sx = 0; sx < srcW; ++sx) {
      int dx = x + sx;
      if (dx < 0 || dx >= dstW) continue;
      uint32_t s = src[sy * srcPitch + sx];
      uint32_t sa = s >> 24;
      if (sa == 0) continue;
      uint32_t& d = dst[dy * dstPitch + dx];
      uint32_t da = d >> 24;
      if (sa == 255 || da == 0) {
        d = s;
        continue;
      }
      // Straight-alpha "over": out = (src*sa + dst*da*(1-sa)) / outA.
      uint32_t dw = da * (255 - sa) / 255;
      // `sa` is at least 1 here, so the division by `oa` is defined. White at alpha 128 over solid
      // black gives dw 127, oa 255 and channels of 128.
      uint32_t oa = sa + dw;
      auto ch = [&](int shift) {
        uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        return ((sc * sa + dc * dw + oa / 2) / oa) << shift;
      };
      d = (oa << 24) | ch(16) | ch(8) | ch(0);
    }
  }
}

}  // namespace frontend
