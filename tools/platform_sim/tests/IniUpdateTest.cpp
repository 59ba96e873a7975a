// Pointing an AppConfig.ini at the stand-in keeps what else the file holds.

#include "tools/platform_sim/IniUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Puts an ini file into a scratch directory, runs UpdateIniKeys on it and compares the bytes on
// disk with the text expected. Reading and writing are both binary, so a changed line end shows up
// as a difference. The fixture makes the directory before each test and removes it afterwards; the
// table of cases reuses one path and clears it between rows.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class IniUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("ini_update_" + std::to_string(::getpid()));
    // The process id can come round again, so what an earlier run left under the same name goes
    // first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = dir / "AppConfig.ini";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, path;
};

TEST_F(IniUpdateTest, ChangesOnlyItsKeysAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"no file", "", "[PLAZA]\nHOME=http://127.0.0.1:9/\n\n[REGISTER]\nREGISTER_USER=http://127.0.0.1:9/r\n"},
      {"keys replaced whatever their case, the rest kept",
       "; mine\n[plaza]\nhome = http://old/\nShop=http://shop/\n\n[PROXY]\nIsUseProxy=1\nHOST=proxy\n",
       "; mine\n[plaza]\nHOME=http://127.0.0.1:9/\nShop=http://shop/\n\n[PROXY]\nIsUseProxy=1\nHOST=proxy\n\n"
       "[REGISTER]\nREGISTER_USER=http://127.0.0.1:9/r\n"},
      {"a missing key joins its section after its last key",
       "[PLAZA]\nShop=a\n\n[REGISTER]\nX=1\n",
       "[PLAZA]\nShop=a\nHOME=http://127.0.0.1:9/\n\n[REGISTER]\nX=1\nREGISTER_USER=http://127.0.0.1:9/r\n"},
      {"line ends kept", "[PLAZA]\r\nHOME=x\r\n[PROXY]\r\nPORT=8080\r\n",
       "[PLAZA]\r\nHOME=http://127.0.0.1:9/\r\n[PROXY]\r\nPORT=8080\r\n\r\n[REGISTER]\r\n"
       "REGISTER_USER=http://127.0.0.1:9/r\r\n"},
  };
  for (const Case& c : cases) {
    // An empty `before` means no file at all, not an empty one: the previous row's result is
    // removed and nothing is written in its place.
    fs::remove(path);
    if (!c.before.empty()) Write(path, c.before);
    std::string error;
    ASSERT_TRUE(platform_sim::UpdateIniKeys(path, {{"PLAZA", "HOME", "http://127.0.0.1:9/"},
                                                   {"REGISTER", "REGISTER_USER", "http://127.0.0.1:9/r"}},
                                            &error))
        << c.name << ": " << error;
    EXPECT_EQ(Read(path), c.after) << c.name;
    EXPECT_FALSE(fs::exists(path.string() + ".tmp")) << c.name;
  }
}

TEST_F(IniUpdateTest, AKeyThatWouldInjectLinesChangesNothing) {
  Write(path, "[PLAZA]\nHOME=x\n");
  std::string error;
  // The line feed in the value would end the HOME line and open a [PROXY] section of its own, so
  // the call has to refuse and leave the file as it was.
  EXPECT_FALSE(platform_sim::UpdateIniKeys(path, {{"PLAZA", "HOME", "http://a/\n[PROXY]\nIsUseProxy=1"}}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(path), "[PLAZA]\nHOME=x\n");
  // The parent directories do not exist; failure is expected here, not their creation.
  EXPECT_FALSE(platform_sim::UpdateIniKeys((dir / "no" / "such" / "AppConfig.ini").string(), {{"PLAZA", "HOME", "x"}}, &error));
}

}  // namespace
