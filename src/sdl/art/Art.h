#pragma once

// The procedural art of the game. Game code names pictures by handle; this
// module turns a handle into pixels at whatever pixel size the window needs,
// so every sprite is drawn for its real size instead of being scaled up.
//
// Handles:
//   face/{skin}/{Suit}/{Rank}   Suit: Heart Diamond Club Spade; Rank: A 2..10 J Q K
//   back/{n}, icon/back/{n}     card backs and their setting tiles
//   bg/{n}, icon/bg/{n}         table backgrounds and their setting tiles
//   card/shadow                 soft shadow, drawn centred under a card (see kShadowSpread)
//   meld/{n}                    meld marks, white shapes meant to be tinted
//   badge/{Pass,Knock,UnderCut,GoGin,BigGin,Tie}
//   ui/button, ui/button-green, ui/button-red, ui/panel, ui/border,
//   ui/avatar/1, ui/avatar/2, ui/black, ui/white
// The tile icon of face skin s is its "face/{s}/Heart/A".

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Pixels in SDL_PIXELFORMAT_ARGB8888 (native 0xAARRGGBB words), straight
// alpha: the SDL software renderer cannot blend premultiplied colour.
struct Pixmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// A size in reference units of the 1920 x 1080 canvas.
struct SpriteSize {
  float width = 0, height = 0;
};

// A tint with components in 0..1.
struct ArtColor {
  float r = 1, g = 1, b = 1, a = 1;
};

// Tint of the meld mark of a card in a run or a set.
inline constexpr ArtColor kSetAndRunColor{1.0f, 0.78f, 0.16f, 1.0f};
// Tint of the mark of a deadwood or face-down card: the mark disappears.
inline constexpr ArtColor kDeadWoodGroupColor{1.0f, 1.0f, 1.0f, 0.0f};

// Reference size of a card (5:7).
inline constexpr float kCardWidth = 150.0f;
inline constexpr float kCardHeight = 210.0f;
// "card/shadow" is larger than a card by this margin on every side; the
// card's outline sits exactly kShadowSpread inside the shadow sprite.
inline constexpr float kShadowSpread = 12.0f;
// Colour of the shadow (straight RGB; its alpha varies over the sprite).
inline constexpr uint32_t kShadowRgb = 0x1E140Cu;
// Number of meld marks ("meld/0" .. "meld/7").
inline constexpr int kMeldMarkCount = 8;

// Draws the handle at exactly pixelWidth x pixelHeight. False for an unknown
// handle or a size that is not positive (out is then left empty).
bool RenderSprite(const std::string& handle, int pixelWidth, int pixelHeight, Pixmap& out);

// Natural size of the handle in reference units; zero for an unknown handle.
SpriteSize DefaultSize(const std::string& handle);

int FaceSkinCount();
int BackCount();
int BackgroundCount();

// "face/{skin}/{Suit}/{Rank}" for suit 0..3 (Heart, Diamond, Club, Spade) and
// rank 0..12 (A .. K); empty when either is out of range.
std::string FaceHandle(int faceSkin, int suit, int rank);
// The 52 faces of a skin, suit by suit (Heart, Diamond, Club, Spade), each
// suit from A to K: the four lists of a card skin laid end to end.
std::vector<std::string> SkinHandles(int faceSkin);
// Every handle this module can draw.
std::vector<std::string> AllHandles();

// One card of each face skin (a few ranks and suits each), every back and
// background with their tiles, the shadow, meld marks, badges and interface
// pieces on one PNG sheet. False when the file cannot be written.
bool WriteContactSheet(const std::string& pngPath, int cardPixelWidth);

}  // namespace art
