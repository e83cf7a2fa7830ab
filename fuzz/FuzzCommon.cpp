/*
 * Keeps one scratch directory for the whole process, made on the first ScratchDir call, so files
 * from one run stay for the next unless overwritten or removed. Fail aborts, which skips the exit
 * handler and leaves the directory behind.
 */
#include "FuzzCommon.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace fuzz {

namespace {
std::string MakeScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ginrummy-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) Fail("cannot create a scratch directory under " + pattern);
  // atexit takes a plain function, so the path sits in a static, built before the handler is
  // registered and thus destroyed after it runs.
  static std::string removed;
  removed = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(removed, ec);
  });
  return pattern;
}
}  // namespace

const std::string& ScratchDir() {
  static const std::string dir = MakeScratchDir();
  return dir;
}

void WriteFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) Fail("cannot write " + path);
}

void EndRun() { Debug::ClearRecent(); }

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
