/*
 * Draws pictures, icons, fonts and sounds through the art functions, plays clips through SdlAudio,
 * and measures the results instead of comparing them with stored references. A picture comes back
 * as an art::Pixmap of 32-bit words with alpha in the top byte, then red, green and blue; the
 * small helpers split those words so that tests can count colours, shares and single positions.
 * Output files live in a TempDir, and environment changes go through ScopedEnv, so both are undone
 * when a test's scope ends. The audio tests set the driver variable before opening the device,
 * because SDL reads it when its audio subsystem starts, and compare SDL_WasInit before and after
 * to see that the subsystem is left as it was found.
 */
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sdl/SdlAudio.h"
#include "sdl/art/Art.h"
#include "sdl/art/Fonts.h"
#include "sdl/art/Icon.h"
#include "sdl/art/Sounds.h"

namespace fs = std::filesystem;

namespace {

// The value is unsigned, so the shift leaves just the top byte and needs no mask: 0x80FF0010 gives
// 0x80, which is 128.
uint32_t Alpha(uint32_t p) { return p >> 24; }
// The channels come back as int, so a test can add a margin or compare differences in signed
// arithmetic. For 0x80FF0010 red is 255, green 0 and blue 16.
int Red(uint32_t p) { return (p >> 16) & 0xFF; }
int Green(uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }

// Compares whole words, alpha included, so one colour at two opacities counts twice. A flat fill
// gives 1 and an empty pixmap gives 0.
size_t DistinctColours(const art::Pixmap& pixmap) {
  std::set<uint32_t> colours(pixmap.pixels.begin(), pixmap.pixels.end());
  return colours.size();
}

// One pixel with alpha 1 is enough to pass; an empty pixmap counts as not visible.
bool AnyVisible(const art::Pixmap& pixmap) {
  return std::any_of(pixmap.pixels.begin(), pixmap.pixels.end(), [](uint32_t p) { return Alpha(p) > 0; });
}

// Uses EXPECT rather than ASSERT because the ASSERT macros return without a value and so do not
// compile in a function that returns one. A refused handle is recorded as a failure and the test
// goes on with the pixmap it got.
art::Pixmap Render(const std::string& handle, int w, int h) {
  art::Pixmap pixmap;
  EXPECT_TRUE(art::RenderSprite(handle, w, h, pixmap)) << handle;
  return pixmap;
}

// A scaled pixel size for a handle, kept small enough for a quick test.
std::pair<int, int> TestSize(const std::string& handle, double scale) {
  // At scale 1 the longer side is brought down to 400 pixels, and smaller sprites are not
  // enlarged. A 1920 by 1080 background becomes 400 by 225; a 150 by 210 card stays as it is, so
  // scale 1.5 gives 225 by 315.
  art::SpriteSize size = art::DefaultSize(handle);
  const double shrink = std::min(1.0, 400.0 / std::max(size.width, size.height));
  // The floor of 4 keeps a thin or tiny sprite from rounding to a zero side, a size RenderSprite
  // refuses.
  return {std::max(4, static_cast<int>(std::lround(size.width * shrink * scale))),
          std::max(4, static_cast<int>(std::lround(size.height * shrink * scale)))};
}

// Owns one fresh directory for the length of a test and deletes it with its contents at scope end.
// Anything using a file in it has to be finished by then.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to sit in a writable
    // buffer rather than in a literal.
    std::string pattern = (fs::temp_directory_path() / "art-test-XXXXXX").string();
    // On failure the path stays empty, which is what the tests' ASSERT_FALSE(dir.path.empty())
    // looks for.
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  fs::path path;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv
  // refers to the environment itself and may not survive the change.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) {
      // Kept apart from the text so that a variable set to an empty string is put back as empty,
      // while one that did not exist is removed again.
      had_ = true;
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  // Several of these in one scope are destroyed in reverse order, so stacked changes to the
  // environment unwind correctly.
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Holds the caller's pointer, not a copy, so the name must outlive the object. The tests pass
  // string literals or a constant from the art namespace.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// ---------------------------------------------------------------- sprites

// The handles the game is built against; a misspelt handle in the art would
// leave a hole on the table.
const char* const kRequiredHandles[] = {
    "face/0/Heart/A",  "face/0/Spade/K", "face/1/Diamond/10", "face/1/Club/Q", "face/2/Heart/7", "face/2/Spade/J",
    "back/0",          "back/3",         "icon/back/0",       "icon/back/3",   "bg/0",           "bg/3",
    "icon/bg/0",       "icon/bg/3",      "card/shadow",       "meld/0",        "meld/7",         "badge/Pass",
    "badge/Knock",     "badge/UnderCut", "badge/GoGin",       "badge/BigGin",  "badge/Tie",      "ui/button",
    "ui/button-green", "ui/button-red",  "ui/panel",          "ui/border",     "ui/avatar/1",    "ui/avatar/2",
    "ui/black",        "ui/white",       "ui/focus",
};

TEST(ArtCatalogue, EveryRequiredHandleIsListedAndDrawn) {
  const std::vector<std::string> all = art::AllHandles();
  const std::set<std::string> listed(all.begin(), all.end());
  // Duplicates collapse in the set, so a handle listed twice makes the set smaller than the
  // vector.
  EXPECT_EQ(listed.size(), all.size()) << "a handle is listed twice";
  for (const char* handle : kRequiredHandles) {
    EXPECT_TRUE(listed.count(handle)) << handle;
    art::Pixmap pixmap;
    // 40 by 56 has the same 5 to 7 proportion as the natural 150 by 210 card.
    EXPECT_TRUE(art::RenderSprite(handle, 40, 56, pixmap)) << handle;
  }
  // These minimums match the highest indexes in the required list: face 2, back 3 and background
  // 3.
  EXPECT_GE(art::FaceSkinCount(), 3);
  EXPECT_GE(art::BackCount(), 4);
  EXPECT_GE(art::BackgroundCount(), 4);
}

TEST(ArtCatalogue, EveryHandleRendersAtExactSizeAndIsNotBlank) {
  for (const std::string& handle : art::AllHandles()) {
    // These two sprites are meant to be a single colour, so they are held to the visibility check
    // but not to the colour count below.
    const bool plainFill = handle == "ui/black" || handle == "ui/white";
    for (double scale : {0.5, 1.5}) {
      const auto [w, h] = TestSize(handle, scale);
      const art::Pixmap pixmap = Render(handle, w, h);
      // The size checks are fatal because the later checks mean little on a picture of the wrong
      // shape.
      ASSERT_EQ(pixmap.width, w) << handle;
      ASSERT_EQ(pixmap.height, h) << handle;
      // Widening w first makes the product a size_t, the type that pixels.size() returns.
      ASSERT_EQ(pixmap.pixels.size(), static_cast<size_t>(w) * h) << handle;
      EXPECT_TRUE(AnyVisible(pixmap)) << handle << " at " << w << "x" << h;
      if (!plainFill) {
        EXPECT_GT(DistinctColours(pixmap), 8u) << handle << " at " << w << "x" << h;
      }
    }
  }
}

TEST(ArtCatalogue, OddAndHighDensitySizesAreHonoured) {
  // Covers the smallest picture, uneven sides, twice the natural size, and a landscape size for a
  // portrait card. The last shows that the requested size wins over the card's own proportions: 53
  // by 37 must give exactly 1961 pixels.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {37, 53}, {300, 420}, {53, 37}}) {
    const art::Pixmap pixmap = Render("face/0/Club/Q", w, h);
    EXPECT_EQ(pixmap.width, w);
    EXPECT_EQ(pixmap.height, h);
    EXPECT_EQ(pixmap.pixels.size(), static_cast<size_t>(w) * h);
  }
}

TEST(ArtCatalogue, UnknownHandlesAndBadSizesFail) {
  // Near misses of valid handles: one part too few, a lower-case suit, a leading zero, a trailing
  // slash, or an index one past the end. Together with the minimums checked earlier, face/3,
  // back/4 and bg/4 pin the catalogue at three face skins, four backs and four backgrounds, so
  // adding one means changing this list too.
  const char* const unknown[] = {
      "",
      "face",
      "face/0/Heart",
      "face/3/Heart/A",
      "face/0/heart/A",
      "face/0/Heart/1",
      "face/0/Heart/11",
      "face/01/Heart/A",
      "face/0/Heart/A/",
      "back/4",
      "back/-1",
      "back/",
      "bg/4",
      "icon/back/9",
      "icon/bg/x",
      "icon/face/0",
      "meld/8",
      "badge/Gin",
      "badge/",
      "ui/button-blue",
      "ui/avatar/3",
      "ui/",
      "card/shadow/",
      "nothing",
  };
  for (const char* handle : unknown) {
    art::Pixmap pixmap;
    // A stale width is planted so that the check for 0 proves a failed call resets the pixmap
    // instead of leaving the old size beside an empty pixel list.
    pixmap.width = 5;
    EXPECT_FALSE(art::RenderSprite(handle, 30, 42, pixmap)) << handle;
    EXPECT_TRUE(pixmap.pixels.empty()) << handle;
    EXPECT_EQ(pixmap.width, 0) << handle;
    const art::SpriteSize size = art::DefaultSize(handle);
    EXPECT_EQ(size.width, 0) << handle;
    EXPECT_EQ(size.height, 0) << handle;
  }
  // Zero and negative sides are refused, and so is a side far beyond what a sprite needs; in each
  // case no pixels are left behind.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, 0}, {-5, 10}, {100000, 10}}) {
    art::Pixmap pixmap;
    EXPECT_FALSE(art::RenderSprite("face/0/Heart/A", w, h, pixmap)) << w << "x" << h;
    EXPECT_TRUE(pixmap.pixels.empty());
  }
}

TEST(ArtCatalogue, NaturalSizesFitTheCanvas) {
  for (const std::string& handle : art::AllHandles()) {
    const art::SpriteSize size = art::DefaultSize(handle);
    EXPECT_GT(size.width, 0) << handle;
    EXPECT_GT(size.height, 0) << handle;
    // 1920 by 1080 is the canvas, and the backgrounds fill it exactly, so the comparison has to
    // allow equality.
    EXPECT_LE(size.width, 1920) << handle;
    EXPECT_LE(size.height, 1080) << handle;
  }
  for (const char* card : {"face/0/Heart/A", "face/2/Spade/K", "back/2"}) {
    const art::SpriteSize size = art::DefaultSize(card);
    EXPECT_FLOAT_EQ(size.width, 150) << card;
    EXPECT_FLOAT_EQ(size.height, 210) << card;
  }
  const art::SpriteSize shadow = art::DefaultSize("card/shadow");
  // The soft edge spreads past the card on both sides, hence twice the spread in each direction.
  EXPECT_FLOAT_EQ(shadow.width, art::kCardWidth + 2 * art::kShadowSpread);
  EXPECT_FLOAT_EQ(shadow.height, art::kCardHeight + 2 * art::kShadowSpread);
  const art::SpriteSize bg = art::DefaultSize("bg/1");
  EXPECT_FLOAT_EQ(bg.width, 1920);
  EXPECT_FLOAT_EQ(bg.height, 1080);
}

TEST(ArtSkins, SkinHandlesAreTheFourSuitListsInRankOrder) {
  for (int skin = 0; skin < art::FaceSkinCount(); ++skin) {
    const std::vector<std::string> handles = art::SkinHandles(skin);
    ASSERT_EQ(handles.size(), 52u);
    // The size check alone would accept a repeated card; the set shows that the 52 handles differ.
    EXPECT_EQ(std::set<std::string>(handles.begin(), handles.end()).size(), 52u);
    const std::string prefix = "face/" + std::to_string(skin) + "/";
    EXPECT_EQ(handles[0], prefix + "Heart/A");  // the skin's tile icon
    EXPECT_EQ(handles[9], prefix + "Heart/10");
    EXPECT_EQ(handles[13], prefix + "Diamond/A");
    // The index is suit times 13 plus rank, with suits in the order Heart, Diamond, Club, Spade
    // and the ace as rank 0. The club queen is therefore 2 x 13 + 11 = 37.
    EXPECT_EQ(handles[26 + 11], prefix + "Club/Q");
    EXPECT_EQ(handles[51], prefix + "Spade/K");
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 0; rank < 13; ++rank) EXPECT_EQ(handles[suit * 13 + rank], art::FaceHandle(skin, suit, rank));
  }
  // The first index below and the first above the valid skins give an empty list.
  EXPECT_TRUE(art::SkinHandles(-1).empty());
  EXPECT_TRUE(art::SkinHandles(art::FaceSkinCount()).empty());
  // Suit 4 and rank 13 are each one past the last, and yield an empty handle rather than a
  // malformed one.
  EXPECT_EQ(art::FaceHandle(0, 4, 0), "");
  EXPECT_EQ(art::FaceHandle(0, 0, 13), "");
}

// Every face, back and background must be its own picture: a dispatch that
// ignored the rank, suit or index would draw duplicates.
TEST(ArtSkins, PicturesAreDistinct) {
  // Holds complete pixel lists. Faces and backs share one size and so are compared with each other
  // too; the other groups have different pixel counts and cannot collide with them.
  std::set<std::vector<uint32_t>> seen;
  size_t count = 0;
  // After each insertion the set must have grown along with the count. One duplicate leaves the
  // set behind for good, so later pictures fail as well; the first handle reported is the one to
  // look at.
  auto add = [&](const std::string& handle, int w, int h) {
    seen.insert(Render(handle, w, h).pixels);
    ++count;
    EXPECT_EQ(seen.size(), count) << handle << " looks like another picture";
  };
  for (int skin = 0; skin < art::FaceSkinCount(); ++skin)
    for (const std::string& handle : art::SkinHandles(skin)) add(handle, 60, 84);
  for (int i = 0; i < art::BackCount(); ++i) add("back/" + std::to_string(i), 60, 84);
  for (int i = 0; i < art::BackgroundCount(); ++i) add("bg/" + std::to_string(i), 64, 36);
  for (int i = 0; i < art::kMeldMarkCount; ++i) add("meld/" + std::to_string(i), 24, 24);
  for (const char* badge : {"Pass", "Knock", "UnderCut", "GoGin", "BigGin", "Tie"})
    add(std::string("badge/") + badge, 150, 48);
}

// A background is drawn straight into its pixels without unpremultiplying,
// and is copied rather than blended: that holds only while every pixel is solid.
TEST(ArtBackgrounds, EveryPixelIsOpaque) {
  for (int i = 0; i < art::BackgroundCount(); ++i) {
    // 97 by 61 does not divide the 1920 by 1080 canvas evenly, so edges land between pixels, where
    // incomplete coverage would show as alpha below 255.
    const art::Pixmap pixmap = Render("bg/" + std::to_string(i), 97, 61);
    // Has to be fatal, because all_of on an empty list is true and would let a picture that was
    // not drawn pass.
    ASSERT_EQ(pixmap.pixels.size(), 97u * 61u);
    EXPECT_TRUE(std::all_of(pixmap.pixels.begin(), pixmap.pixels.end(), [](uint32_t p) { return Alpha(p) == 255; }))
        << "bg/" << i;
  }
}

TEST(ArtCards, CardsHaveRoundedTransparentCornersAndAnOpaqueBody) {
  for (const char* handle : {"face/0/Heart/A", "face/1/Spade/K", "face/2/Club/10", "back/0", "back/3"}) {
    const art::Pixmap pixmap = Render(handle, 100, 140);
    // Pixels are stored row by row from the top left, so the index is y times the width of 100
    // plus x.
    auto at = [&](int x, int y) { return pixmap.pixels[static_cast<size_t>(y) * 100 + x]; };
    EXPECT_EQ(Alpha(at(0, 0)), 0u) << handle;
    EXPECT_EQ(Alpha(at(99, 139)), 0u) << handle;
    EXPECT_EQ(Alpha(at(50, 70)), 255u) << handle;
    // The second row at mid-width is already solid, so just the corners are cut away and the card
    // reaches its top edge.
    EXPECT_EQ(Alpha(at(50, 1)), 255u) << handle;
  }
}

TEST(ArtCards, FourColourSkinColoursEachSuit) {
  // The suit colour is the most common strongly coloured pixel of a pip card.
  auto dominantInk = [](const std::string& handle) {
    const art::Pixmap pixmap = Render(handle, 150, 210);
    // Keyed by colour without alpha. The filter takes opaque pixels whose brightest channel is
    // below 235, which drops the near-white paper; a suit colour with a channel of 235 or more
    // would be dropped as well, so suit inks must stay darker than that.
    std::map<uint32_t, int> counts;
    for (uint32_t p : pixmap.pixels)
      if (Alpha(p) == 255 && std::max({Red(p), Green(p), Blue(p)}) < 235) ++counts[p & 0xFFFFFF];
    // Returns the colour with the highest count; on a tie the numerically smallest wins, since the
    // map is ordered and max_element keeps the first. At least one pixel must have been counted,
    // because the iterator is dereferenced.
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
  };
  const uint32_t heart = dominantInk("face/1/Heart/8"), diamond = dominantInk("face/1/Diamond/8");
  const uint32_t club = dominantInk("face/1/Club/8"), spade = dominantInk("face/1/Spade/8");
  // The margins test hue rather than exact shades, so a colour can be tuned as long as its leading
  // channel stays clearly ahead.
  EXPECT_GT(Red(heart), Green(heart) + 80);
  EXPECT_GT(Blue(diamond), Red(diamond) + 80);
  EXPECT_GT(Green(club), Red(club) + 60);
  // With the brightest channel under 60 the other two are lower still, which makes the ink close
  // to black.
  EXPECT_LT(std::max({Red(spade), Green(spade), Blue(spade)}), 60);
  // The classic skin keeps two colours: diamonds red, clubs black.
  const uint32_t classicDiamond = dominantInk("face/0/Diamond/8"), classicClub = dominantInk("face/0/Club/8");
  EXPECT_GT(Red(classicDiamond), Blue(classicDiamond) + 80);
  EXPECT_LT(std::max({Red(classicClub), Green(classicClub), Blue(classicClub)}), 60);
}

TEST(ArtCards, LargeIndexSkinHasARankAtLeastTwiceAsTallAsTheClassicSkin) {
  // Height of the first run of inked rows in the card's left strip: the rank.
  auto rankHeight = [](const std::string& handle) {
    const art::Pixmap pixmap = Render(handle, 150, 210);
    // Stays -1 until the first inked row is found, and then marks the top of the rank.
    int first = -1;
    for (int y = 0; y < 210; ++y) {
      bool inked = false;
      for (int x = 0; x < 40 && !inked; ++x) {
        const uint32_t p = pixmap.pixels[static_cast<size_t>(y) * 150 + x];
        // Dark here means opaque with low red and green. Blue is not looked at, which is enough
        // for the black spade cards measured below.
        inked = Alpha(p) == 255 && Red(p) < 120 && Green(p) < 120;
      }
      if (inked && first < 0) first = y;
      // The first blank row under the ink ends the rank, so the pip below it is not measured. Ink
      // from row 12 to row 29 would return 30 - 12 = 18.
      if (!inked && first >= 0) return y - first;
    }
    // Reached when there is no ink, or no blank row after it; the caller's minimum height turns
    // this into a failure.
    return 0;
  };
  for (const char* rank : {"5", "10", "Q"}) {
    const int classic = rankHeight(std::string("face/0/Spade/") + rank);
    const int large = rankHeight(std::string("face/2/Spade/") + rank);
    // Without this check two failed measurements would pass the next one, because 0 is at least
    // twice 0.
    EXPECT_GT(classic, 10) << rank;
    EXPECT_GE(large, 2 * classic) << rank;
  }
}

// ---------------------------------------------------------------- alpha

TEST(ArtAlpha, HalfTransparentShadowPixelsKeepTheShadowColour) {
  const auto [w, h] = TestSize("card/shadow", 1.0);
  const art::Pixmap shadow = Render("card/shadow", w, h);
  const int r = (art::kShadowRgb >> 16) & 0xFF, g = (art::kShadowRgb >> 8) & 0xFF, b = art::kShadowRgb & 0xFF;
  int checked = 0;
  for (uint32_t p : shadow.pixels) {
    // Cairo stores colour multiplied by alpha, and dividing it back loses precision as alpha
    // falls. At alpha 64 one stored step is worth 255 / 64, about 4 levels, so rounding can be off
    // by about 2, inside the tolerance of 3. Fainter pixels would exceed it.
    if (Alpha(p) < 64 || Alpha(p) > 192) continue;
    ++checked;
    EXPECT_NEAR(Red(p), r, 3);
    EXPECT_NEAR(Green(p), g, 3);
    EXPECT_NEAR(Blue(p), b, 3);
    // Stops after the first bad pixel, since a wrong colour would otherwise print a message for
    // thousands of them.
    if (::testing::Test::HasFailure()) break;
  }
  // Proves the loop compared something; a shadow with a hard edge would skip every pixel and pass.
  EXPECT_GT(checked, 0) << "the shadow has no half-transparent pixel";
  // Nothing outside the soft edge: the corners of the sprite are clear.
  EXPECT_EQ(Alpha(shadow.pixels.front()), 0u);
}

TEST(ArtAlpha, FadingGlowStaysBrightInsteadOfDarkening) {
  const art::Pixmap border = Render("ui/border", 200, 200);
  int checked = 0;
  for (uint32_t p : border.pixels) {
    // Looks at the partly transparent part of the glow. If the colour were left multiplied by
    // alpha, a full red at alpha 128 would read as about 128 and fail the limit of 250.
    if (Alpha(p) < 32 || Alpha(p) == 255) continue;
    ++checked;
    ASSERT_GE(Red(p), 250) << std::hex << p;
  }
  EXPECT_GT(checked, 100);
}

// ---------------------------------------------------------------- contact sheet

TEST(ArtContactSheet, WritesAPngThatIsNotBlank) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string png = (dir.path / "sheet.png").string();
  ASSERT_TRUE(art::WriteContactSheet(png, 90));

  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  // Cairo hands back a surface in an error state rather than a null pointer, so success has to be
  // read from the status.
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  EXPECT_GE(w, 10 * 90);
  // A card 90 wide is 126 high at the natural 150 by 210 proportion; the sheet must have room for
  // at least ten across and five down.
  EXPECT_GE(h, 5 * 126);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  std::set<uint32_t> colours;
  int whiteish = 0, red = 0;
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by the stride in bytes, since cairo may pad a row beyond its visible width.
    // Each word then reads in the same channel order as a Pixmap.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      colours.insert(row[x]);
      if (Red(row[x]) > 240 && Green(row[x]) > 240 && Blue(row[x]) > 240) ++whiteish;
      if (Red(row[x]) > 180 && Green(row[x]) < 60 && Blue(row[x]) < 80) ++red;
    }
  }
  // The data pointer belongs to the surface, so the surface is released after the last pixel has
  // been read.
  cairo_surface_destroy(image);
  EXPECT_GT(colours.size(), 2000u);
  // Equals 85050 pixels, a quarter of the area of thirty cards at 90 by 126, leaving room for
  // pips, ranks and pictures on the white.
  EXPECT_GT(whiteish, 30 * 90 * 126 / 4) << "card faces are missing";
  EXPECT_GT(red, 1000) << "red suits and backs are missing";
}

TEST(ArtContactSheet, FailsForAnUnwritablePathOrAnAbsurdCardSize) {
  TempDir dir;
  // The parent directory does not exist, and the writer is expected to report failure rather than
  // create it.
  EXPECT_FALSE(art::WriteContactSheet((dir.path / "missing" / "sheet.png").string(), 90));
  EXPECT_FALSE(art::WriteContactSheet((dir.path / "tiny.png").string(), 0));
  // A refused card size must not leave an empty or partial file behind.
  EXPECT_FALSE(fs::exists(dir.path / "tiny.png"));
}

// ---------------------------------------------------------------- icon

// Shares of the icon's pixels by what they show.
struct IconShares {
  // First used as pixel counts, then divided into fractions. The classes are tested independently,
  // so a pixel may fall in several or in none, and they need not add up to the opaque share.
  double opaque = 0, felt = 0, paper = 0, red = 0, ink = 0;
};

IconShares Shares(const art::Pixmap& icon) {
  IconShares s;
  for (uint32_t p : icon.pixels) {
    // Leaves out blended edge pixels, whose colour is a mix and would blur the classes.
    if (Alpha(p) < 250) continue;
    s.opaque += 1;
    if (Green(p) > Red(p) + 30 && Green(p) > Blue(p)) s.felt += 1;
    if (Red(p) > 225 && Green(p) > 220 && Blue(p) > 210) s.paper += 1;
    if (Red(p) > 150 && Green(p) < 70 && Blue(p) < 90) s.red += 1;
    if (Red(p) < 60 && Green(p) < 60 && Blue(p) < 60) s.ink += 1;
  }
  // Divides by the whole picture, transparent corners included. On a 128 by 128 icon, 33 red
  // pixels of 16384 give 0.00201, just over the limit the test sets. The icon must not be empty,
  // which the caller asserts first.
  const double n = static_cast<double>(icon.pixels.size());
  s.opaque /= n, s.felt /= n, s.paper /= n, s.red /= n, s.ink /= n;
  return s;
}

// The installed sizes and the window's: a rounded tile of felt with the two
// fanned aces (white paper, a red heart and a black spade) on it.
TEST(ArtIcon, ShowsTwoCardsOnFeltAtEverySizeUsed) {
  for (int size : {48, art::kWindowIconSize, 128, 256, 512}) {
    SCOPED_TRACE(size);
    art::Pixmap icon;
    ASSERT_TRUE(art::RenderIcon(size, icon));
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_EQ(icon.pixels.size(), static_cast<size_t>(size) * size);
    // Takes positions as fractions from 0 to 1, so the same corner checks work at each size. At
    // size 48, at(1, 1) gives 47 x 48 + 47 = 2303, the last pixel.
    const auto at = [&](double x, double y) {
      return icon.pixels[static_cast<size_t>(y * (size - 1)) * size + static_cast<size_t>(x * (size - 1))];
    };
    for (auto corner : {at(0, 0), at(1, 0), at(0, 1), at(1, 1)})
      EXPECT_EQ(Alpha(corner), 0u) << "corners are rounded off";
    EXPECT_GT(DistinctColours(icon), 40u);
    const IconShares s = Shares(icon);
    EXPECT_GT(s.opaque, 0.7);
    EXPECT_GT(s.felt, 0.15) << "the felt is missing";
    EXPECT_GT(s.paper, 0.2) << "the cards are missing";
    EXPECT_GT(s.red, 0.002) << "the heart is missing";
    EXPECT_GT(s.ink, 0.01) << "the spade is missing";
  }
}

TEST(ArtIcon, BadSizesGiveNoPicture) {
  // Zero, negative and oversized requests are refused with the pixmap left empty, as for sprites.
  for (int size : {0, -64, 100000}) {
    art::Pixmap icon;
    EXPECT_FALSE(art::RenderIcon(size, icon)) << size;
    EXPECT_TRUE(icon.pixels.empty());
  }
}

// The files installed for the desktop: a PNG with the window's picture, and
// an SVG that stays vector (no embedded bitmap fallback).
TEST(ArtIcon, WritesThePngAndAVectorSvg) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string png = (dir.path / "icon.png").string(), svg = (dir.path / "icon.svg").string();
  ASSERT_TRUE(art::WriteIconPng(png, 128));
  ASSERT_TRUE(art::WriteIconSvg(svg));

  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 128);
  EXPECT_EQ(cairo_image_surface_get_height(image), 128);
  art::Pixmap drawn;
  ASSERT_TRUE(art::RenderIcon(128, drawn));
  // Opaque pixels read back unchanged (premultiplication only touches the edges).
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  int same = 0, opaque = 0;
  for (int y = 0; y < 128; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < 128; ++x) {
      const uint32_t p = drawn.pixels[static_cast<size_t>(y) * 128 + x];
      // Partly transparent pixels are passed over, because multiplying by alpha and dividing back
      // can shift them by a level.
      if (Alpha(p) != 255) continue;
      ++opaque;
      if (row[x] == p) ++same;
    }
  }
  cairo_surface_destroy(image);
  // At least half the icon must have been compared, so that the equality below cannot hold on a
  // handful of pixels or on none.
  EXPECT_GT(opaque, 128 * 128 / 2);
  EXPECT_EQ(same, opaque);

  std::ifstream in(svg);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searching backwards from position 0 can match just at the very start, which makes this a
  // starts-with test.
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_NE(text.find("viewBox=\"0 0 256 256\""), std::string::npos);
  EXPECT_NE(text.find("<path"), std::string::npos);
  EXPECT_EQ(text.find("<image"), std::string::npos) << "part of the icon fell back to a bitmap";
  EXPECT_NE(text.find("</svg>"), std::string::npos);

  EXPECT_FALSE(art::WriteIconPng((dir.path / "missing" / "icon.png").string(), 128));
  EXPECT_FALSE(art::WriteIconSvg((dir.path / "missing" / "icon.svg").string()));
}

// ---------------------------------------------------------------- fonts

TEST(ArtFonts, FontconfigFindsAFileAndTheOverrideWins) {
  const std::string regular = art::FindFontFile();
  ASSERT_FALSE(regular.empty()) << "no font installed";
  EXPECT_TRUE(fs::exists(regular));
  // Checks merely that a file is found, as fontconfig substitutes another font where the named
  // family is not installed.
  const std::string bold = art::FindFontFile("DejaVu Sans", true);
  EXPECT_TRUE(fs::exists(bold));

  TempDir dir;
  const fs::path copy = dir.path / "chosen.ttf";
  // The same font under another path makes it plain from the returned name whether the override or
  // the normal search answered.
  fs::copy_file(regular, copy);
  {
    // The braces end this override before the next begins, and put the variable back in between.
    ScopedEnv env(art::kFontOverrideVariable, copy.string());
    EXPECT_EQ(art::FindFontFile(), copy.string());
    EXPECT_EQ(art::FindFontFile("DejaVu Sans", true), copy.string());
  }
  {
    // An override that names no file is ignored.
    ScopedEnv env(art::kFontOverrideVariable, (dir.path / "absent.ttf").string());
    EXPECT_EQ(art::FindFontFile(), regular);
  }
}

// ---------------------------------------------------------------- sounds

TEST(ArtSounds, EveryClipIsShortAudibleAndStartsAndEndsQuietly) {
  const std::vector<std::string> names = art::ClipNames();
  // Compares order as well as content, so adding or renaming a clip means updating this list.
  EXPECT_EQ(names, (std::vector<std::string>{"Click", "Deal", "Flip", "TouchCard"}));
  std::set<std::vector<int16_t>> distinct;
  for (const std::string& name : names) {
    const std::vector<int16_t> clip = art::SynthesizeClip(name, 44100);
    ASSERT_FALSE(clip.empty()) << name;
    // At 44100 samples a second the bounds are 882 samples, or 20 ms, and 22050 samples, or half a
    // second.
    EXPECT_GE(clip.size(), 44100u / 50) << name;
    EXPECT_LE(clip.size(), 44100u / 2) << name;
    int peak = 0;
    double energy = 0;
    for (int16_t s : clip) {
      // Widening to int matters for -32768, whose magnitude of 32768 does not fit in 16 bits; here
      // it is kept and fails the peak limit.
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      energy += static_cast<double>(s) * s;
    }
    EXPECT_GT(peak, 8000) << name;
    EXPECT_LT(peak, 32767) << name << " clips";
    // The root of the mean square measures loudness over the whole clip, so one tall spike in near
    // silence does not count as audible.
    EXPECT_GT(std::sqrt(energy / clip.size()), 300) << name;
    EXPECT_LT(std::abs(static_cast<int>(clip.front())), 3000) << name;
    // Stricter than the limit at the start: a clip may begin with a sharp attack, but a jump to
    // silence at the end would be heard as an extra click.
    EXPECT_LT(std::abs(static_cast<int>(clip.back())), 200) << name;
    distinct.insert(clip);

    // Length follows the rate.
    const std::vector<int16_t> half = art::SynthesizeClip(name, 22050);
    // Half the rate should give half the samples; the margin of 2 absorbs rounding in the parts of
    // the clip.
    EXPECT_NEAR(static_cast<double>(half.size()), clip.size() / 2.0, 2) << name;
  }
  EXPECT_EQ(distinct.size(), names.size());
}

TEST(ArtSounds, UnknownNamesAndBadRatesGiveNothing) {
  EXPECT_TRUE(art::SynthesizeClip("Boom", 44100).empty());
  // Clip names are matched with case, so the lower-case spelling is as unknown as an invented one.
  EXPECT_TRUE(art::SynthesizeClip("click", 44100).empty());
  EXPECT_TRUE(art::SynthesizeClip("Click", 0).empty());
  EXPECT_TRUE(art::SynthesizeClip("Click", -1).empty());
}

// ---------------------------------------------------------------- audio device

TEST(SdlAudioTest, DummyDriverOpensPlaysAndCloses) {
  // The dummy driver needs no sound hardware and discards what it is given, so the test also runs
  // on a machine without audio.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const Uint32 audioBefore = SDL_WasInit(SDL_INIT_AUDIO);
  SdlAudio audio;
  EXPECT_FALSE(audio.IsOpen());
  audio.Play("Click");  // before opening: ignored
  ASSERT_TRUE(audio.Open());
  EXPECT_TRUE(audio.IsOpen());
  EXPECT_TRUE(audio.Open()) << "opening twice keeps the device";
  for (const std::string& name : art::ClipNames()) audio.Play(name);
  audio.Play("Deal");
  audio.Stop("Deal");
  // Unknown names must be harmless while the device is open, as well as when it is closed.
  audio.Play("NoSuchClip");
  audio.Stop("NoSuchClip");
  // Gives the audio thread time to ask for samples while clips are playing, before Close takes the
  // device away.
  SDL_Delay(30);
  audio.Close();
  EXPECT_FALSE(audio.IsOpen());
  audio.Play("Click");  // after closing: ignored
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), audioBefore) << "the audio subsystem was left running";
  ASSERT_TRUE(audio.Open()) << "a closed device opens again";
  audio.Close();
}

TEST(SdlAudioTest, KeepsAnAudioSubsystemTheCallerStarted) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const Uint32 audioBefore = SDL_WasInit(SDL_INIT_AUDIO);
  // SDL counts starts of a subsystem, so this holds one reference and Open may take another.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    SdlAudio audio;
    ASSERT_TRUE(audio.Open());
    audio.Play("Flip");
  }  // the destructor closes
  // Still running after the player is gone, which shows that SdlAudio gave back its own reference
  // and did not shut down audio for the whole process.
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), audioBefore);
}

TEST(SdlAudioTest, NoDeviceMeansSilenceWithoutError) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  const Uint32 audioBefore = SDL_WasInit(SDL_INIT_AUDIO);
  SdlAudio audio;
  // SDL refuses an unknown driver name, which stands in for a machine with no usable sound. The
  // calls below must then do nothing, and the failed start must not leave the subsystem running.
  EXPECT_FALSE(audio.Open());
  EXPECT_FALSE(audio.IsOpen());
  audio.Play("Click");
  audio.Stop("Click");
  audio.Close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), audioBefore);
}

// Reads what the disk driver wrote: signed 16-bit samples.
std::vector<int16_t> ReadSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Two bytes make a sample, so an odd last byte is dropped: 5 bytes give 2 samples.
  std::vector<int16_t> samples(bytes.size() / 2);
  // Copying bytes into a buffer of int16_t avoids reading a char buffer through a wider type. The
  // samples are taken in the machine's own byte order.
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

TEST(SdlAudioTest, DiskDriverRecordsTheClipThatWasPlayed) {
  TempDir dir;
  const fs::path file = dir.path / "out.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
  SdlAudio audio;
  if (!audio.Open()) GTEST_SKIP() << "this SDL has no disk audio driver";

  // Nothing played: the device writes silence.
  SDL_Delay(120);
  // Closing before reading lets the driver finish and release the file, so the samples are on
  // disk.
  audio.Close();
  const std::vector<int16_t> silent = ReadSamples(file);
  // An empty file would satisfy the all-zero test below without the device having run.
  ASSERT_FALSE(silent.empty());
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));

  ASSERT_TRUE(audio.Open());
  audio.Play("Click");
  // This is real time: the audio thread has to run long enough to write the clip.
  SDL_Delay(250);
  audio.Close();
  const std::vector<int16_t> played = ReadSamples(file);
  const auto loud = std::count_if(played.begin(), played.end(), [](int16_t s) { return std::abs(s) > 1000; });
  EXPECT_GT(loud, 100);
}

// A quiet spell closes the device (its thread stops waking); the next sound
// opens it again and is heard, and closing for good balances the subsystem.
TEST(SdlAudioTest, AQuietSpellClosesTheDeviceAndTheNextSoundOpensIt) {
  TempDir dir;
  const fs::path file = dir.path / "out.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
  const Uint32 audioBefore = SDL_WasInit(SDL_INIT_AUDIO);
  SdlAudio audio;
  if (!audio.Open()) GTEST_SKIP() << "this SDL has no disk audio driver";
  // The clock is passed in as seconds, so the test can jump over the quiet spell without waiting.
  // The first Tick after opening fixes the start at 100.
  audio.Tick(100);  // opening starts the spell
  // A still window sleeps until the spell is over: the device asks for that tick.
  EXPECT_EQ(audio.NextCloseTime(), 100 + SdlAudio::kQuietSeconds);
  audio.Tick(99 + SdlAudio::kQuietSeconds);
  EXPECT_TRUE(audio.IsOpen()) << "closed before the spell was over";
  // The deadline itself counts as over, while one second earlier the device is still open.
  audio.Tick(100 + SdlAudio::kQuietSeconds);
  EXPECT_FALSE(audio.IsOpen());
  EXPECT_TRUE(audio.IsResting());
  EXPECT_EQ(audio.NextCloseTime(), std::nullopt);  // nothing left to wake for

  // A resting device is reopened by Play, unlike one that was closed or not yet opened, where Play
  // is ignored.
  audio.Play("Click");
  EXPECT_TRUE(audio.IsOpen());
  SDL_Delay(250);
  // The first Tick after the sound starts a new spell at 102 + kQuietSeconds, so the next closing
  // time lies one further kQuietSeconds on.
  audio.Tick(102 + SdlAudio::kQuietSeconds);
  EXPECT_TRUE(audio.IsOpen()) << "a sound starts the spell again";
  EXPECT_EQ(audio.NextCloseTime(), 102 + 2 * SdlAudio::kQuietSeconds);
  audio.Close();
  const std::vector<int16_t> played = ReadSamples(file);  // the reopened device's output
  EXPECT_GT(std::count_if(played.begin(), played.end(), [](int16_t s) { return std::abs(s) > 1000; }), 100);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), audioBefore) << "the audio subsystem was left running";

  // Resting, then closed for good: nothing left open either.
  ASSERT_TRUE(audio.Open());
  audio.Tick(200);
  audio.Tick(220 + SdlAudio::kQuietSeconds);
  ASSERT_TRUE(audio.IsResting());
  // Close must also end the resting state, or a later sound would bring back a device that was
  // shut for good.
  audio.Close();
  EXPECT_FALSE(audio.IsResting());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), audioBefore);
}

}  // namespace
