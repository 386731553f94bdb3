// Bad flags, scripts, script sources, content and data folders through the executable: each
// ends at once with a clear message and its exit code, never a hang, a crash or a silent run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "RunExe.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

// Short: every case here ends before its first frame, or within a few frames.
constexpr int kQuickTimeout = 60;

// Each test gets a new temporary folder for its input files and the game's data; the destructor
// deletes it even when an ASSERT leaves the test body early.
class BadInputTest : public ::testing::Test {
 protected:
  BadInputTest() : data(MakeTempDir("bad-input")) {}
  ~BadInputTest() override { fs::remove_all(data); }
  // The quotes keep a path as one argument on the command line. Nothing inside is escaped, so the
  // path itself must not hold a single quote.
  std::string Quote(const std::string& s) { return "'" + s + "'"; }
  // Parent folders are made first because ofstream creates only the file. The stream is a
  // temporary, closed at the end of its statement, so the text is written out before a run starts.
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = data + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string data;
};

// The limit in seconds agrees with a 32-bit signed frame count at 60 frames a second: 35791394 *
// 60 = 2147483640 still fits under 2147483647, while 35791395 * 60 = 2147483700 does not.
TEST_F(BadInputTest, CountFlagsThatDoNotFitAreUsageErrorsNamingTheLimit) {
  struct Case {
    const char* flags;
    const char* expected;
  };
  // Besides values just past a limit, 4294967296 is 2 to the 32nd and would turn into 0 if cut to
  // 32 bits, and 1e400 is more than a double can hold.
  const Case cases[] = {
      {"--seconds 1.6e17", "--seconds needs a number of seconds from 0 to 35791394"},
      {"--seconds 1e400", "--seconds needs a number of seconds from 0 to 35791394"},
      {"--seconds 35791395", "from 0 to 35791394"},
      {"--seconds 0x10", "--seconds needs"},
      {"--seconds inf", "--seconds needs"},
      {"--frames 4294967296", "--frames needs a whole number of frames from 0 to 2147483647"},
      {"--frames 2147483648", "from 0 to 2147483647"},
      {"--frames 1.5", "--frames needs"},
      {"--frames -1", "--frames needs"},
      {"--stages 2147483648 --autoplay", "--stages needs a whole number of stages from 1 to "},
      {"--stages 1.5 --autoplay", "--stages needs"},
  };
  for (const Case& c : cases) {
    auto r = RunScrapline(std::string("--headless ") + c.flags + " --data-dir " + Quote(data),
                          kQuickTimeout);
    EXPECT_EQ(r.exitCode, 2) << c.flags << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.flags << "\n" << r.err;
    EXPECT_NE(r.err.find("usage: scrapline"), std::string::npos) << c.flags;
  }
  // The largest values are taken, and a run ends where its limits say.
  struct Run {
    const char* flags;
    const char* lastFrame;
  };
  // With two limits the smaller one stops the run, so a huge --seconds still ends at frame 3. At
  // 60 frames a second 0.05 s is also 3 frames, and 0 is a valid count.
  const Run runs[] = {{"--seconds 35791394 --frames 3", "stopping after frame 3\n"},
                      {"--seconds 0.05", "stopping after frame 3\n"},
                      {"--frames 0", "stopping after frame 0\n"}};
  for (const Run& run : runs) {
    // The pointer difference is the index in runs, so the folders are run0 to run2 and each log
    // read below comes from its own run.
    std::string folder = data + "/run" + std::to_string(&run - runs);
    auto r = RunScrapline(std::string("--headless ") + run.flags + " --data-dir " + Quote(folder),
                          kQuickTimeout);
    EXPECT_EQ(r.exitCode, 0) << run.flags << "\n" << r.err;
    std::ifstream log(folder + "/scrapline.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(run.lastFrame), std::string::npos) << run.flags << "\n" << text;
  }
}

TEST_F(BadInputTest, ScriptCountsThatDoNotFitStopAtTheirLine) {
  struct Case {
    const char* line;
    const char* expected;
  };
  // 4294967297 would become 1 if cut to 32 bits, a count that looks valid, and 9223372036854775808
  // is one more than a signed 64-bit integer holds.
  const Case cases[] = {
      {"frames 4294967296",
       "frames needs a whole count N from 0 to 2147483647, not \"4294967296\""},
      {"frames 4294967297", "frames needs a whole count N from 0 to 2147483647"},
      {"frames 2147483648", "frames needs a whole count N from 0 to 2147483647"},
      {"frames 9223372036854775808", "frames needs a whole count N from 0 to 2147483647"},
      {"frames 1.5", "frames needs a whole count"},
      {"frames -1", "frames needs a whole count"},
      {"wait 1e30", "wait needs SECONDS from 0 to 35791394, not \"1e30\""},
      {"wait 35791395", "wait needs SECONDS from 0 to 35791394"},
      {"wait 1e999", "wait needs SECONDS"},
      {"drag 100 100 200 200 1e30",
       "drag needs X1 Y1 X2 Y2 SECONDS (reference coordinates, "
       "SECONDS from 0 to 60)"},
  };
  for (const Case& c : cases) {
    // The bad line sits between two good ones, so the error must carry line number 2, counted from
    // 1.
    std::string script = WriteFile("s.txt", std::string("dump\n") + c.line + "\ndump\n");
    auto r = RunScrapline("--headless --script " + Quote(script) + " --data-dir " + Quote(data),
                          kQuickTimeout);
    EXPECT_EQ(r.exitCode, 2) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(script + ":2: " + c.expected), std::string::npos) << c.line << "\n"
                                                                           << r.err;
  }
  // Counts that fit wait exactly that long.
  std::string script = WriteFile("ok.txt", "frames 7\ndump\nwait 0.1\ndump\nquit\n");
  auto r = RunScrapline("--headless --script " + Quote(script) + " --data-dir " + Quote(data),
                        kQuickTimeout);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
  ASSERT_EQ(dumps.size(), 2u) << r.out;
  // The dump reports the frame reached: 7 after the first wait, then 0.1 s at 60 frames a second
  // adds 6 and makes 13.
  EXPECT_EQ(dumps[0]["frame"], 7);
  EXPECT_EQ(dumps[1]["frame"], 13);
}

TEST_F(BadInputTest, ScriptSourcesOtherThanABoundedTextFileAreRefused) {
  fs::create_directories(data + "/folder");
  std::string longLine = WriteFile("long.txt", "dump\n" + std::string(5000, 'x') + "\n");
  // 2 << 20 is 2097152 bytes, twice the size limit. Only line breaks are used, so no line is too
  // long and the size alone can be at fault.
  std::string huge = WriteFile("huge.txt", std::string(2 << 20, '\n'));
  struct Case {
    std::string path;
    std::string expected;
  };
  // /dev/zero never reaches an end of file, so reading it whole would not finish; it has to be
  // turned down by its type.
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: a script is a regular text file, not a folder or device"},
      {data + "/folder", data + "/folder: a script is a regular text file"},
      {longLine, longLine + ":2: the line is longer than 4096 characters"},
      {huge, huge + ": the script is larger than 1048576 bytes"},
      {data + "/missing.txt", data + "/missing.txt: cannot open the script"},
  };
  for (const Case& c : cases) {
    auto r = RunScrapline("--headless --script " + Quote(c.path) + " --data-dir " + Quote(data),
                          kQuickTimeout);
    EXPECT_EQ(r.exitCode, 2) << c.path << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.path << "\n" << r.err;
  }
}

// A copy of the content folder with one file edited.
class BadContentTest : public BadInputTest {
 protected:
  // Starts from a new copy of the source content each time, so edits from earlier cases do not add
  // up. Only the first match of from in the file is replaced.
  std::string EditedContent(const std::string& file, const std::string& from,
                            const std::string& to) {
    std::string content = data + "/content";
    // Needed before the copy: without an overwrite option fs::copy reports an error for a file
    // that already exists.
    fs::remove_all(content);
    fs::copy(SCRAPLINE_SOURCE_CONTENT, content, fs::copy_options::recursive);
    std::ifstream in(content + "/" + file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find(from);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this method
    // returns a string. When from is not found, the file is written back unchanged and the test is
    // already marked as failed.
    EXPECT_NE(at, std::string::npos) << from << " in " << file;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(content + "/" + file, std::ios::binary | std::ios::trunc) << text;
    return content;
  }
  // One edit of one content file, and what stderr must then say (a regular expression).
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* expected;
  };
  // The game refuses the edited content before its first frame, naming what the case expects.
  void ExpectRefused(const Case& c) {
    std::string content = EditedContent(c.file, c.from, c.to);
    auto r = RunScrapline(
        "--headless --frames 5 --content " + Quote(content) + " --data-dir " + Quote(data + "/d"),
        kQuickTimeout);
    // Bad content ends with 1, while a bad flag or script ends with 2.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("scrapline: bad content: "), std::string::npos) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(c.expected))) << r.err;
  }
};

TEST_F(BadContentTest, EveryContentFaultNamesTheFileAndTheReferringField) {
  const Case cases[] = {
      // A number no double holds, in the physics settings, a template and the item table.
      {"physics.json", "\"ignoreCollisions\": [", "\"ignoreCollisions\": [1e999, ",
       R"(physics\.json: /ignoreCollisions/0: line \d+, column \d+: the number 1e999 is too large)"},
      {"templates/track/Crate.json", "[", "[-1e999, ",
       R"(templates/track/Crate\.json: /[^:]*: line \d+, column \d+: the number -1e999 is too large)"},
      {"generated/items/items.json", "\"upgradeCost\": 100", "\"upgradeCost\": 1e999",
       R"(generated/items/items\.json: /items/0/upgradeCost: line \d+, column \d+: the number 1e999)"},
      // A missing material, a reference holding a NUL, and a missing item icon.
      {"generated/templates/levels/Level_1.json", "\"materials/flag.json\"",
       "\"materials/nope.json\"",
       R"(generated/templates/levels/Level_1\.json: /children/[0-9/a-z]*/material: material "materials/nope\.json": materials/nope\.json: file not found)"},
      {"generated/templates/levels/Level_1.json", "\"materials/flag.json\"",
       "\"\\u0000materials/flag.json\"",
       R"(generated/templates/levels/Level_1\.json: /children/[0-9/a-z]*/material: material "\\u0000materials/flag\.json": .*no control characters)"},
      {"generated/items/items.json", "generated/sprites/garage/items/Block_1.png",
       "sprites/nope.png",
       R"(generated/items/items\.json: /items/0/sprite: no sprite "sprites/nope\.png")"},
      {"generated/templates/modules/Hover_1.json", "generated/sprites/garage/items/Hover_1.png",
       "sprites/nope.png",
       R"(generated/templates/modules/Hover_1\.json: /components/\d+/sprite: no sprite "sprites/nope\.png")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.to);
    ExpectRefused(c);
  }
}

// Each edit leaves the JSON well formed, so the refusal comes from the absent field and not from a
// syntax error: the comma goes along with the field, or another field takes its place.
TEST_F(BadContentTest, AMissingRequiredReferenceEndsTheStartNamingFileAndField) {
  // Each reference is one the game cannot work without: the pit stop the car docks at, the
  // finish window's tint, the holder the car's modules are built under.
  const Case cases[] = {
      {"scenes/main.json", "\"checkPoint\": \"CheckPoint\"", "\"carBaseY\": 0",
       R"(scenes/main\.json: [^\n]*missing field "checkPoint")"},
      {"templates/ui/FinishWindow.json", "\"tint\": \"Tint\",", "",
       R"(templates/ui/FinishWindow\.json: [^\n]*missing field "tint")"},
      {"templates/car/Car.json", "\"moduleHolder\": \"ModuleHolder\",", "",
       R"(templates/car/Car\.json: [^\n]*missing field "moduleHolder")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.from);
    ExpectRefused(c);
  }
}

TEST_F(BadInputTest, ADataFolderThatCannotHoldTheSaveEndsTheRunWithExit1) {
  WriteFile("plainfile", "x");
  std::vector<std::string> folders = {
      data + "/plainfile/data",  // a folder cannot be made under a file
      "/proc/self",              // no file can be made there, even by root
  };
  if (::geteuid() != 0) {
    // Permissions stop only other users than root.
    fs::create_directories(data + "/readonly");
    ::chmod((data + "/readonly").c_str(), 0555);
    // The destructor can still delete this folder: it is empty, and removing it takes write
    // permission on its parent only.
    folders.push_back(data + "/readonly");
  }
  for (const std::string& folder : folders) {
    auto r = RunScrapline("--headless --frames 5 --data-dir " + Quote(folder), kQuickTimeout);
    EXPECT_EQ(r.exitCode, 1) << folder << "\n" << r.err;
    EXPECT_TRUE(r.err.find("scrapline: cannot keep the saved game") != std::string::npos ||
                r.err.find("scrapline: cannot use data folder") != std::string::npos)
        << folder << "\n"
        << r.err;
    // Going on without a save file does not count as a pass, so stderr must not say that the game
    // is kept in memory.
    EXPECT_EQ(r.err.find("kept in memory"), std::string::npos) << r.err;
  }
}

// Checks the runner that the other tests rely on: a game that hangs must become a test failure.
// There is no fixture here, so the test makes and deletes its folder itself.
TEST(RunExeTest, ARunPastItsTimeoutIsKilledAndFailsTheTest) {
  std::string data = MakeTempDir("timeout");
  // Declared outside the macro so it can be read afterwards. EXPECT_NONFATAL_FAILURE catches the
  // failure that RunScrapline raises and passes only if there is exactly one, holding the given
  // text.
  scrap::test::ExeResult r;
  // No frame limit and no script: the game would run until stopped.
  EXPECT_NONFATAL_FAILURE(r = RunScrapline("--headless --data-dir '" + data + "'", 3),
                          "was still running after 3 s and was killed");
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  fs::remove_all(data);
}

}  // namespace
