#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/RichText.h"

// Word wrap and placement of coloured runs, independent of the font engine:
// the caller supplies the width of a string in pixels.
namespace frontend {

enum class HAlign { Left, Center, Right };

struct PlacedPiece {
  std::string text;
  Color color;
  int x = 0;     // pixels from the block's left edge
  int line = 0;  // 0 is the top line
};

struct TextBlock {
  std::vector<PlacedPiece> pieces;
  std::vector<int> lineWidths;
  int width = 0;  // the widest line
  int lineCount() const { return static_cast<int>(lineWidths.size()); }
};

using MeasureText = std::function<int(const std::string&)>;

// Breaks lines at spaces so that no line is wider than `maxWidth` (0: no
// limit) unless one word alone is; "\n" always breaks. Lines are aligned
// within the block's own width; neighbouring words of one colour share a piece.
TextBlock LayoutText(const std::vector<TextRun>& runs, int maxWidth, HAlign align, const MeasureText& measure);

// Draws `src` over `dst` at (x, y), both straight-alpha ARGB8888 with pitches
// in pixels; parts outside `dst` are dropped.
void BlendOver(uint32_t* dst, int dstW, int dstH, int dstPitch, const uint32_t* src, int srcW, int srcH, int srcPitch,
               int x, int y);

}  // namespace frontend
