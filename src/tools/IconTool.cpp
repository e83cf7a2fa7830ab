// Build-time tool: writes the game's icon into a hicolor theme tree,
// DIR/scalable/apps/gin-rummy.svg and DIR/NxN/apps/gin-rummy.png for each SIZE.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "sdl/art/Icon.h"

// In a sanitizer build: fontconfig keeps a little memory it never frees (as in the tests).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " DIR [SIZE]...\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root = argv[1];
  auto prepare = [&](const std::string& sizeDir) {
    const fs::path dir = root / sizeDir / "apps";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / "gin-rummy").string();
  };

  const std::string svg = prepare("scalable") + ".svg";
  if (!art::WriteIconSvg(svg)) {
    std::cerr << argv[0] << ": cannot write " << svg << '\n';
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string_view text = argv[i];
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size <= 0) {
      std::cerr << argv[0] << ": not a size in pixels: " << text << '\n';
      return 2;
    }
    const std::string png = prepare(std::to_string(size) + "x" + std::to_string(size)) + ".png";
    if (!art::WriteIconPng(png, size)) {
      std::cerr << argv[0] << ": cannot write " << png << '\n';
      return 1;
    }
  }
  return 0;
}
