/*
 * Pins down how StoredPrefs keeps bools and int arrays in a settings store that holds only plain
 * ints and strings here: a bool as an int, an array as Base64 text. Each test writes through one
 * side and reads through the other, or plants a raw value through Settings to see how the reader
 * copes. LogCapture tells an array that is really empty from one that failed to read, as both come
 * back empty.
 */
#include "game/core/StoredPrefs.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/Engine.h"

namespace scrap {
namespace {

// Each test gets its own scene and so its own store. Echoing is off because some tests provoke
// error logs, and it is restored for the tests that follow.
class StoredPrefsTest : public ::testing::Test {
 protected:
  StoredPrefsTest() { scene.AddSubsystem<SettingsStore>(); }
  void SetUp() override { Log::SetEchoToStderr(false); }
  void TearDown() override { Log::SetEchoToStderr(true); }
  Scene scene;
};

TEST_F(StoredPrefsTest, BoolIsTheIntOneOrZero) {
  StoredPrefs::SetBool("UpgradesUnlocked", true);
  // The fallback of -1 sets a missing key apart from a stored 0.
  EXPECT_EQ(Settings::GetInt("UpgradesUnlocked", -1), 1);
  EXPECT_TRUE(StoredPrefs::GetBool("UpgradesUnlocked"));
  StoredPrefs::SetBool("UpgradesUnlocked", false);
  EXPECT_EQ(Settings::GetInt("UpgradesUnlocked", -1), 0);
  EXPECT_FALSE(StoredPrefs::GetBool("UpgradesUnlocked", true));

  struct Case {
    const char* what;
    int stored;
    bool expected;
  };
  for (Case c : {Case{"one", 1, true}, Case{"zero", 0, false}, Case{"two", 2, false},
                 Case{"minus one", -1, false}}) {
    SCOPED_TRACE(c.what);
    Settings::SetInt("flag", c.stored);
    EXPECT_EQ(StoredPrefs::GetBool("flag"), c.expected);
    // The same answer under both defaults shows that 2 and -1 really read as false instead of
    // falling back.
    EXPECT_EQ(StoredPrefs::GetBool("flag", true), c.expected);
  }
}

TEST_F(StoredPrefsTest, AMissingOrMistypedBoolReadsAsTheDefault) {
  EXPECT_FALSE(StoredPrefs::GetBool("TutorialCompleted"));
  EXPECT_TRUE(StoredPrefs::GetBool("TutorialCompleted", true));
  Settings::SetString("text", "1");
  EXPECT_FALSE(StoredPrefs::GetBool("text"));
}

TEST_F(StoredPrefsTest, IntArrayTextIsByteForByte) {
  struct Case {
    std::vector<int32_t> values;
    const char* text;
  };
  // The block is one type byte plus four bytes per element, so {1, 2} takes 9 bytes and 12 Base64
  // characters. 0x04030201 has four different bytes, so a changed byte order would show in the
  // text.
  const Case cases[] = {
      {{}, "AQ=="},
      {{1, 2}, "AQEAAAACAAAA"},
      {{-1}, "Af////8="},
      {{0x04030201}, "AQECAwQ="},
      {{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0},
       "AQAAAID///9/AAAAAA=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StoredPrefs::EncodeIntArray(c.values), c.text);
    StoredPrefs::SetIntArray("ModulesInserted", c.values);
    EXPECT_EQ(Settings::GetString("ModulesInserted"), c.text);
    // Opened after the write, so it holds only what the read logs.
    LogCapture log;
    EXPECT_EQ(StoredPrefs::GetIntArray("ModulesInserted"), c.values);
    EXPECT_EQ(log.Text(), "");
  }
}

TEST_F(StoredPrefsTest, ALongArrayRoundTrips) {
  std::vector<int32_t> values;
  // 600 values of both signs, from -2375700 to 2367781, well within 32 bits.
  for (int32_t i = -300; i < 300; ++i) values.push_back(i * 7919);
  StoredPrefs::SetIntArray("InventoryItems", values);
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems"), values);
}

TEST_F(StoredPrefsTest, AMissingOrMistypedArrayIsEmptyWithoutALog) {
  Settings::SetInt("number", 4);
  LogCapture log;
  EXPECT_TRUE(StoredPrefs::GetIntArray("SideModulesInserted").empty());
  EXPECT_TRUE(StoredPrefs::GetIntArray("number").empty());
  EXPECT_EQ(log.Text(), "");
}

TEST_F(StoredPrefsTest, ABadArrayIsEmptyWithItsErrorLog) {
  struct Case {
    const char* text;
    const char* log;
  };
  // The checks run in order: valid Base64, then the length, then the type byte. Base64 is taken
  // strictly: no line break, no second text after the padding, and AR== fails although it differs
  // from the accepted AQ== only in bits that padding discards.
  const Case cases[] = {
      // Block 01 01 00 00: one type byte and three stray bytes.
      {"AQEAAA==", "error: Corrupt preference file for K\n"},
      {"", "error: Corrupt preference file for K\n"},
      // Block 02 01 00 00 00: a whole element, but of another type.
      {"AgEAAAA=", "error: K is not a Int32 array\n"},
      {"AA==", "error: K is not a Int32 array\n"},
      // The length is checked before the type byte.
      {"AgEAAA==", "error: Corrupt preference file for K\n"},
      {"not Base64!!", "error: K is not valid Base64 text\n"},
      {"AQ=", "error: K is not valid Base64 text\n"},
      {"AQ==AQ==", "error: K is not valid Base64 text\n"},
      {"AQ==\n", "error: K is not valid Base64 text\n"},
      {"A===", "error: K is not valid Base64 text\n"},
      {"AR==", "error: K is not valid Base64 text\n"},
      {"AQEAAAACAAA-", "error: K is not valid Base64 text\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings::SetString("K", c.text);
    LogCapture log;
    EXPECT_TRUE(StoredPrefs::GetIntArray("K").empty());
    // Compares the whole log, so a second message for the same fault would fail too.
    EXPECT_EQ(log.Text(), c.log);
  }
}

}  // namespace
}  // namespace scrap
