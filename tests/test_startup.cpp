// The start-up checks: why progress cannot be saved in a data directory, in
// the sentence the player reads, and that sentence on the main menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "MenuFixture.h"
#include "common/StartupChecks.h"

namespace fs = std::filesystem;

namespace {

// Owns a temporary directory for one case: made on construction, removed with its contents on
// destruction.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp writes the final name over the X characters, so it needs a string it may change.
    // When it fails the path stays empty, which the test asserts against.
    std::string pattern = (fs::temp_directory_path() / "ginrummy-startup-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : "";
  }
  ~ScratchDir() {
    // Errors go into ec and are dropped, because an exception leaving a destructor would end the
    // program.
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace

TEST(DataDirCheck, SaysWhyProgressCannotBeSaved) {
  struct Case {
    const char* what;
    // Makes the directory to check under the scratch one; empty: skipped here.
    std::function<std::string(const std::string&)> make;
    const char* sentence;  // after the directory's path; empty: no problem
  };
  const Case cases[] = {
      {"a writable directory", [](const std::string& d) { return d; }, ""},
      {"a missing directory", [](const std::string& d) { return d + "/missing"; },
       " cannot be written to (No such file or directory)"},
      {"a file in its place",
       [](const std::string& d) {
         std::ofstream(d + "/file") << "x";
         return d + "/file";
       },
       " cannot be written to (Not a directory)"},
      {"a directory without write permission",
       [](const std::string& d) {
         if (::geteuid() == 0) return std::string();  // root writes there all the same
         fs::create_directory(d + "/locked");
         // Read and execute let the directory be entered and listed, but no file can be made in
         // it.
         fs::permissions(d + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
         return d + "/locked";
       },
       " is not writable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew in each pass and removed at its end, also when the case is skipped.
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string dir = c.make(scratch.path);
    if (dir.empty()) continue;
    const std::string problem = Startup::DataDirProblem(dir);
    if (*c.sentence == '\0') {
      EXPECT_EQ(problem, "");
      EXPECT_TRUE(fs::is_empty(dir)) << "the check left its file behind";
    } else {
      // For the missing directory this gives "Progress cannot be saved: <scratch>/missing cannot
      // be written to (No such file or directory)".
      EXPECT_EQ(problem, "Progress cannot be saved: " + dir + c.sentence);
    }
  }
}

class MenuNoticeTest : public MenuFixture {
 protected:
  void SetUp() override {
    // Set before the base builds the menu, so that the notice is already there for it.
    Startup::SetMenuNotice(notice);
    MenuFixture::SetUp();
  }
  void TearDown() override {
    MenuFixture::TearDown();
    // The notice outlives the fixture, so it is emptied to keep it out of later tests' menus.
    Startup::SetMenuNotice("");
  }
  std::string notice = "Progress cannot be saved: /data is not writable";
};

TEST_F(MenuNoticeTest, TheMenuShowsTheNotice) {
  GameObject* label = scene->Find("TxtNotice");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->activeInHierarchy());
  EXPECT_EQ(label->GetComponent<Text>()->text, notice);
}

class MenuWithoutNoticeTest : public MenuNoticeTest {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, which hands this text on as the notice.
    notice.clear();
    MenuNoticeTest::SetUp();
  }
};

TEST_F(MenuWithoutNoticeTest, NothingFoundShowsNothing) { EXPECT_EQ(scene->Find("TxtNotice"), nullptr); }
