// Sound, pause and settings through the real executable: a drive heard in the dumps, a pause
// that holds the car, a sound setting kept across runs, and a recording of the mix checked by
// its loudness over time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GarageSaves.h"
#include "RunExe.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using nlohmann::json;
using scrap::test::JsonLines;
using scrap::test::RunScrapline;

namespace {

// Owns a fresh data folder for one test. Runs of the same session share it, so what one run saves
// the next one loads; the folder goes when the session leaves scope, also after a failed ASSERT.
struct SoundSession {
  explicit SoundSession(const std::string& tag) : data(scrap::test::MakeTempDir(tag)) {}
  ~SoundSession() { fs::remove_all(data); }
  scrap::test::ExeResult Run(const std::string& script, const std::string& extra = "") {
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before the child process starts. A second Run overwrites the first one's script.
    std::ofstream(data + "/s.txt") << script;
    // The extra arguments go into the command line as they are, so callers quote any path in them.
    return RunScrapline("--headless --seed 3 --frames 3000 --script '" + data +
                        "/s.txt' --data-dir '" + data + "' " + extra);
  }
  std::string data;
};

TEST(SoundSessionTest, ADriveIsHeardInTheDumps) {
  SoundSession s("sound-drive");
  scrap::test::SeedEngineOnTheCar(s.data);
  auto r = s.Run("wait 0.5\ndump\nstart\nwait 2\ndump\nblowup\nwait 1\ndump\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> d = JsonLines(r.out);
  ASSERT_EQ(d.size(), 3u) << r.out;
  EXPECT_EQ(d[0]["audio"]["music"], "garage");
  EXPECT_FALSE(d[0]["audio"]["engine"]["running"]);
  EXPECT_EQ(d[1]["audio"]["music"], "road");
  // A sound absent from the counts reads as 0 here, so a missing engine fails the comparison
  // instead of throwing.
  EXPECT_EQ(d[1]["audio"]["playing"].value("engine", 0), 1) << d[1]["audio"].dump();
  EXPECT_TRUE(d[1]["audio"]["engine"]["running"]);
  EXPECT_GT(d[1]["audio"]["engine"]["pitch"].get<double>(), 0.8) << "the engine revs with speed";
  const json& crash = d[2]["audio"]["playing"];
  EXPECT_GT(crash.value("impact", 0), 0) << crash.dump();
  EXPECT_GT(crash.value("part_break", 0), 0) << crash.dump();
  EXPECT_EQ(crash.value("engine", 0), 0) << "counted once per start, not per dump";
}

// The first two dumps lie one scripted second apart within the pause, the third a second after the
// resume. The script's waits run on while the game's own time stands still.
TEST(SoundSessionTest, APauseMidDriveHoldsTheCarUntilResumed) {
  SoundSession s("sound-pause");
  scrap::test::SeedEngineOnTheCar(s.data);
  auto r = s.Run(
      "wait 0.5\nstart\nwait 2\ntap Game/PauseUI/PauseButton\nwait 0.5\ndump\nwait 1\ndump\n"
      "tap Game/PauseUI/PausePanel/Box/Resume\nwait 1\ndump\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> d = JsonLines(r.out);
  ASSERT_EQ(d.size(), 3u) << r.out;
  EXPECT_TRUE(d[0]["paused"]);
  EXPECT_TRUE(d[1]["paused"]);
  EXPECT_FALSE(d[2]["paused"]);
  // Compared exactly, without a tolerance: a held car must not move at all.
  EXPECT_EQ(d[0]["car"]["position"], d[1]["car"]["position"]);
  EXPECT_EQ(d[0]["time"], d[1]["time"]);
  EXPECT_NE(d[1]["car"]["position"], d[2]["car"]["position"]) << "the drive goes on";
  EXPECT_GT(d[2]["time"].get<double>(), d[1]["time"].get<double>());
}

// Needs two runs on one folder: the first turns the effects off, and the second, a new process,
// can know of it only from what was saved.
TEST(SoundSessionTest, ASoundSettingTurnedOffStaysOffAfterARestart) {
  SoundSession s("sound-setting");
  auto first = s.Run(
      "wait 0.5\ntap Game/PauseUI/SettingsButton\nwait 0.2\n"
      "tap Game/PauseUI/SettingsPanel/Box/Effects/Toggle\nwait 0.2\ndump\nquit\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::vector<json> d = JsonLines(first.out);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(d[0]["audio"]["effectsOn"]);
  auto second = s.Run("wait 0.5\ntap Game/PauseUI/SettingsButton\nwait 0.2\ndump\nquit\n");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  d = JsonLines(second.out);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(d[0]["audio"]["effectsOn"]);
  // Shows that the toggle reached the effects alone.
  EXPECT_TRUE(d[0]["audio"]["musicOn"]);
  // The second script taps the settings button before its dump, so there was a tap that could have
  // sounded.
  EXPECT_EQ(d[0]["audio"]["playing"].value("ui_tap", 0), 0) << "a tap is silent with effects off";
}

TEST(SoundSessionTest, GoingToTheBackgroundMidDrivePausesAndSaves) {
  SoundSession s("sound-background");
  scrap::test::SeedEngineOnTheCar(s.data);
  const std::string db = s.data + "/settings.db";
  // Read after the seeding and before the run, so the comparison covers just what the run did to
  // the loadout.
  const std::string before = scrap::test::ReadSetting(db, "ModulesInserted");
  auto r = s.Run("wait 0.5\nstart\nwait 1.5\nbackground\ndump\nforeground\nwait 1\ndump\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> d = JsonLines(r.out);
  ASSERT_EQ(d.size(), 2u) << r.out;
  EXPECT_TRUE(d[0]["paused"]);
  EXPECT_TRUE(d[1]["paused"]) << "coming back leaves the drive paused for the player";
  EXPECT_EQ(d[0]["car"]["position"], d[1]["car"]["position"]);
  EXPECT_EQ(scrap::test::ReadSetting(db, "ModulesInserted"), before) << "the loadout saved intact";
}

// 16-bit mono PCM samples of a WAV written by --record-audio.
std::vector<int16_t> ReadWav(const std::string& path, uint32_t& rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads a little-endian number from its highest byte down: 22 56 00 00 in hex gives 0x5622,
  // which is 22050. The cast to uint8_t keeps a byte of 0x80 or more from sign-extending over the
  // bytes above it. It does not check bounds, so the size check below must come before its first
  // use.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  EXPECT_GE(bytes.size(), 44u);
  // EXPECT_GE records the failure but goes on, so this return is what keeps the header reads in
  // range. The caller's rate stays 0 then, and its own ASSERT ends the test.
  if (bytes.size() < 44) return {};
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
  // The RIFF size leaves out the first eight bytes: 1000 bytes of samples make a file of 1044 and
  // a size of 1036.
  EXPECT_EQ(u32(4), bytes.size() - 8) << "the header's sizes were filled in";
  rate = u32(24);
  const uint32_t dataBytes = u32(40);
  EXPECT_EQ(dataBytes, bytes.size() - 44);
  std::vector<int16_t> samples(dataBytes / 2);
  // The low byte comes first: FF 7F becomes 32767 and 00 80 becomes -32768.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) |
                                      (static_cast<uint8_t>(bytes[45 + 2 * i]) << 8));
  return samples;
}

TEST(SoundSessionTest, TheRecordingOfADriveIsNeitherSilentNorClipped) {
  SoundSession s("sound-record");
  scrap::test::SeedEngineOnTheCar(s.data);
  const std::string wav = s.data + "/drive.wav";
  auto r = s.Run("wait 1\nstart\nwait 4\nblowup\nwait 1\nquit\n", "--record-audio '" + wav + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  uint32_t rate = 0;
  std::vector<int16_t> samples = ReadWav(wav, rate);
  ASSERT_EQ(rate, 22050u);
  // Integer division gives 5512 samples, a hair under a quarter second. Twenty such windows are
  // 110240 samples, about five seconds, which leaves slack below the six the script waits.
  const size_t quarter = rate / 4;
  ASSERT_GE(samples.size(), quarter * 20) << "about six seconds of play";
  int clipped = 0;
  double loudest = 0;
  // Steps through whole windows only; a shorter tail is left out, so each sum is divided by the
  // same count.
  for (size_t at = 0; at + quarter <= samples.size(); at += quarter) {
    double sum = 0;
    for (size_t i = at; i < at + quarter; ++i) {
      const double v = samples[i] / 32768.0;
      sum += v * v;
      // Counts both ends of the 16-bit range; abs works on a wider type, so -32768 does not
      // overflow.
      if (std::abs(samples[i]) >= 32767) ++clipped;
    }
    const double rms = std::sqrt(sum / static_cast<double>(quarter));
    loudest = std::max(loudest, rms);
    // The music fades in over its first second; from then on nothing is ever silent.
    if (at >= rate) {
      // Four windows end at 22048, just short of 22050, so the first window held to this starts at
      // 27560, 1.25 s in.
      EXPECT_GT(rms, 0.005) << "silent quarter second at " << at / double(rate) << " s";
    }
    EXPECT_LT(rms, 0.6) << "overdriven at " << at / double(rate) << " s";
  }
  EXPECT_EQ(clipped, 0);
  // The floor above would pass a mix that is faint throughout; at least one window has to be
  // clearly louder.
  EXPECT_GT(loudest, 0.05);
}

// The script quits at once, so the exit code of 1 has to come from the recording. The message must
// name both the option and the path, and the folder is sure to be absent because the session's own
// is new.
TEST(SoundSessionTest, ARecordingThatCannotBeWrittenEndsTheRunWithTheReason) {
  SoundSession s("sound-record-bad");
  auto r = s.Run("quit\n", "--record-audio '" + s.data + "/no/such/folder/a.wav'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--record-audio"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no/such/folder"), std::string::npos) << r.err;
}

}  // namespace
