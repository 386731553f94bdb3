// The mixer as the game hears it: voice caps, pitch variation, the engine loop following the
// car, ducking, pausing and the counting that headless runs and the dump rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/audio/OggDecoder.h"

namespace scrap {
namespace {

using json = nlohmann::json;

// A small table for the tests. "steady" uses the same recording as "hit" but has no pitch
// variation, so its output can be predicted exactly. The fades last 0.1 s, which lets the short
// runs below outlast them.
json Table() {
  return json::parse(R"({
    "sampleRate": 22050,
    "duck": {"gain": 0.25, "fadeSeconds": 0.1},
    "engine": {"sound": "engine", "minPitch": 0.6, "maxPitch": 1.6, "boostPitch": 1.3,
               "idleVolume": 0.2, "maxVolume": 0.6, "boostVolume": 0.8, "followSeconds": 0.05},
    "music": {"road": {"file": "audio/music_road.ogg", "volume": 0.5},
              "garage": {"file": "audio/music_garage.ogg"}, "fadeSeconds": 0.1},
    "sounds": {
      "engine": {"file": "audio/engine.ogg", "maxVoices": 1},
      "hit": {"file": "audio/impact.ogg", "pitchVariation": 0.2, "maxVoices": 3},
      "steady": {"file": "audio/impact.ogg", "maxVoices": 2}
    }})");
}

// Measures loudness over samples from up to, but not including, to. An empty range gives 0 instead
// of dividing by zero, and the sum is kept in double so that thousands of small squares are not
// lost to rounding.
float Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0.0f;
}

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = scene.AddSubsystem<AudioSystem>();
    audio->LoadTable(Table(), "sounds.json", SCRAPLINE_SOURCE_CONTENT);
  }
  // Seconds of mix, as the frames would make it.
  std::vector<float> Run(float seconds) {
    // The mix has one channel, so at the table's rate of 22050 one second is 22050 samples. Later
    // ranges such as 11025 to 22050 rely on this.
    std::vector<float> out(static_cast<size_t>(seconds * static_cast<float>(audio->SampleRate())));
    audio->Mix(out.data(), static_cast<int>(out.size()));
    return out;
  }
  void RunFrames(int frames) {
    // 367 samples are about a sixtieth of a second at 22050, so RunFrames(30) is close to half a
    // second, some ten times the engine's followSeconds.
    std::vector<float> block(367);
    for (int i = 0; i < frames; ++i) audio->Mix(block.data(), static_cast<int>(block.size()));
  }
  Scene scene;
  // Owned by the scene; this is only a shortcut to it.
  AudioSystem* audio = nullptr;
};

TEST_F(AudioSystemTest, VoiceCapKeepsTheNewestAndCountsEveryStart) {
  struct Case {
    const char* sound;
    int plays;
    int active;
  };
  for (Case c : {Case{"hit", 1, 1}, Case{"hit", 3, 3}, Case{"hit", 7, 3}, Case{"steady", 5, 2}}) {
    // Each case starts with its own scene, because StartedTotal keeps counting and would carry
    // over.
    Scene s;
    AudioSystem* a = s.AddSubsystem<AudioSystem>();
    a->LoadTable(Table(), "sounds.json", SCRAPLINE_SOURCE_CONTENT);
    for (int i = 0; i < c.plays; ++i) ASSERT_TRUE(a->Play(c.sound));
    // Seven hits with a cap of three leave three voices, but the total still counts all seven,
    // since a replaced voice was also a start.
    EXPECT_EQ(a->ActiveVoices(c.sound), c.active) << c.sound << " x" << c.plays;
    EXPECT_EQ(a->StartedTotal(c.sound), c.plays);
  }
  // A capped sound still ends: its voices finish and free their places.
  for (int i = 0; i < 5; ++i) audio->Play("hit");
  Run(2.0f);
  EXPECT_EQ(audio->ActiveVoices("hit"), 0);
}

TEST_F(AudioSystemTest, PitchVariesWithinItsRangeAndNeverTouchesTheGameRandom) {
  // Takes the first number that follows this seed and then seeds again. After all the sounds
  // below, the next draw must still be that first number.
  Random::InitState(42);
  const float expected = Random::Value();
  Random::InitState(42);
  // Start values outside the possible range, so the first pitch replaces both.
  float lo = 10, hi = 0;
  for (int i = 0; i < 300; ++i) {
    audio->Play("hit");
    const float p = audio->LastPitch("hit");
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  // A variation of 0.2 around 1 allows 0.8 to 1.2.
  EXPECT_GE(lo, 0.8f);
  EXPECT_LE(hi, 1.2f);
  EXPECT_LT(lo, 0.85f) << "the whole range is used";
  EXPECT_GT(hi, 1.15f);
  for (int i = 0; i < 20; ++i) {
    audio->Play("steady");
    EXPECT_EQ(audio->LastPitch("steady"), 1.0f);
  }
  EXPECT_EQ(Random::Value(), expected) << "sounds drew from the game's seeded stream";
}

TEST_F(AudioSystemTest, EngineFollowsSpeedAndBoost) {
  float previous = 0;
  for (float speed : {0.0f, 0.25f, 0.5f, 1.0f}) {
    // The pitch runs from 0.6 at rest to 1.6 at full speed, so the expected value is 0.6 plus the
    // speed; a speed of 0.25 gives 0.85.
    audio->SetEngine(true, speed, false);
    // The engine approaches its target over time instead of jumping, so it needs these frames
    // before it can be compared.
    RunFrames(30);
    EXPECT_NEAR(audio->EnginePitch(), 0.6f + speed, 0.01f) << speed;
    EXPECT_GT(audio->EnginePitch(), previous - 1e-6f);
    previous = audio->EnginePitch();
  }
  audio->SetEngine(true, 1.0f, true);
  RunFrames(30);
  // The boost multiplies the pitch that belongs to the speed, giving 2.08, and the volume goes to
  // the table's boostVolume.
  EXPECT_NEAR(audio->EnginePitch(), 1.6f * 1.3f, 0.01f);
  EXPECT_NEAR(audio->EngineVolume(), 0.8f, 0.01f);
  // Out-of-range speeds are held to the ends, never a wild pitch.
  audio->SetEngine(true, 7.0f, false);
  RunFrames(30);
  EXPECT_NEAR(audio->EnginePitch(), 1.6f, 0.01f);
  // Not-a-number compares false with everything and can slip through an ordinary range check. It
  // has to end up as a standing engine.
  audio->SetEngine(true, std::nanf(""), false);
  RunFrames(30);
  EXPECT_NEAR(audio->EnginePitch(), 0.6f, 0.01f);

  // The engine is still running at its idle pitch here, so even the quiet end of its range must be
  // clearly audible.
  std::vector<float> loud = Run(0.5f);
  audio->SetEngine(false, 0, false);
  RunFrames(30);
  std::vector<float> quiet = Run(0.5f);
  EXPECT_GT(Rms(loud, 0, loud.size()), 0.02f);
  EXPECT_LT(Rms(quiet, 0, quiet.size()), 1e-4f) << "a stopped engine is silent";
  // Seven calls above asked for a running engine, but they steer one looping voice.
  EXPECT_EQ(audio->StartedTotal("engine"), 1) << "the loop starts once, not every frame";
}

TEST_F(AudioSystemTest, DuckingLowersEverythingAndComesBack) {
  audio->PlayMusic("road");
  // Lets the music fade in first, or the reference level below would be too low.
  Run(0.5f);
  const float normal = Rms(Run(1.0f), 0, 22050);
  audio->Duck(true);
  Run(0.3f);
  EXPECT_FLOAT_EQ(audio->DuckGain(), 0.25f);
  const float ducked = Rms(Run(1.0f), 0, 22050);
  // The two levels come from different parts of the track, which is why the ratio gets a generous
  // tolerance while the gain itself is compared closely.
  EXPECT_NEAR(ducked / normal, 0.25f, 0.05f);
  audio->Duck(false);
  Run(0.3f);
  EXPECT_FLOAT_EQ(audio->DuckGain(), 1.0f);
  EXPECT_NEAR(Rms(Run(1.0f), 0, 22050) / normal, 1.0f, 0.1f);
}

TEST_F(AudioSystemTest, PauseHoldsEffectsWhileMusicPlaysOn) {
  audio->Play("steady");
  audio->SetEngine(true, 0.5f, false);
  audio->SetPaused(true);
  // Longer than the sound needs to finish, as the last check of this test shows. If the voice only
  // fell silent but kept advancing, it would be gone by now.
  std::vector<float> held = Run(2.0f);
  EXPECT_EQ(audio->ActiveVoices("steady"), 1) << "held where it was, not finished";
  EXPECT_LT(Rms(held, 0, held.size()), 1e-4f);
  audio->PlayMusic("garage");
  // Measures the second half only, leaving out the time in which the music fades in.
  EXPECT_GT(Rms(Run(1.0f), 11025, 22050), 0.01f) << "music is not paused";
  audio->SetPaused(false);
  Run(2.0f);
  EXPECT_EQ(audio->ActiveVoices("steady"), 0);
}

TEST_F(AudioSystemTest, HeadlessCountsWhatWouldPlayAndTheDumpResets) {
  audio->Play("hit");
  audio->Play("hit");
  audio->Play("steady");
  audio->SetEngine(true, 0.3f, false);
  audio->PlayMusic("road");
  json d = audio->DumpAndReset();
  // The engine loop counts as one start, and the two hits are added up under one name.
  EXPECT_EQ(d["playing"], json({{"hit", 2}, {"steady", 1}, {"engine", 1}}));
  EXPECT_EQ(d["music"], "road");
  EXPECT_TRUE(d["engine"]["running"]);
  // Engine and music are still running, but nothing has started since the last dump, so the counts
  // are an empty object rather than zeros.
  EXPECT_EQ(audio->DumpAndReset()["playing"], json::object()) << "only what started since";

  LogCapture log;
  EXPECT_FALSE(audio->Play("no_such_sound"));
  EXPECT_FALSE(audio->Play("no_such_sound"));
  EXPECT_TRUE(log.Contains("no_such_sound"));
  audio->PlayMusic("opera");
  EXPECT_EQ(audio->Music(), "road") << "an unknown track changes nothing";

  // The switch and the volume are separate: full volume does not help while effects are off, and a
  // refused sound is not counted.
  audio->SetEffects(false, 1.0f);
  EXPECT_FALSE(audio->Play("hit")) << "effects switched off start nothing";
  EXPECT_EQ(audio->DumpAndReset()["playing"], json::object());

  // With no audio system in the scene every call is a quiet no-op.
  Scene bare;
  // Makes the empty scene the one that the static Audio calls look in.
  Scene::CurrentScope scope(&bare);
  EXPECT_FALSE(Audio::Play("hit"));
  Audio::Duck(true);
  Audio::SetEngine(true, 1, true);
}

TEST_F(AudioSystemTest, EffectsAndMusicVolumesScaleTheirBusesOnly) {
  audio->PlayMusic("road");
  Run(0.5f);
  const float full = Rms(Run(1.0f), 0, 22050);
  audio->SetMusicLevel(true, 0.5f);
  EXPECT_NEAR(Rms(Run(1.0f), 0, 22050) / full, 0.5f, 0.05f);
  // Switching off silences the music whatever volume is passed along.
  audio->SetMusicLevel(false, 0.5f);
  EXPECT_LT(Rms(Run(1.0f), 0, 22050), 1e-4f);
  audio->SetEffects(true, 0.0f);
  // The music is already off, so what remains in the mix could only come from this effect.
  audio->Play("steady");
  EXPECT_LT(Rms(Run(0.3f), 0, 6615), 1e-4f) << "volume 0 is silent";
}

// Sounds are held as 16-bit samples: at the table's rate they are the decoder's own, and a
// resampled copy lies within rounding of the straight line between them.
TEST(OggDecodeTest, SixteenBitSamplesKeepTheDecodedSound) {
  const std::filesystem::path file =
      std::filesystem::path(SCRAPLINE_SOURCE_CONTENT) / "audio/impact.ogg";
  std::vector<int16_t> native, doubled;
  std::string error;
  ASSERT_TRUE(DecodeOggMono(file, 22050, native, error)) << error;
  // Twice the rate puts one new sample between each pair of decoded ones, so the even positions
  // can be compared directly.
  ASSERT_TRUE(DecodeOggMono(file, 44100, doubled, error)) << error;
  ASSERT_GT(native.size(), 1000u);
  ASSERT_EQ(doubled.size(), native.size() * 2);
  int loud = 0;
  for (size_t i = 0; i + 1 < native.size(); ++i) {
    ASSERT_EQ(doubled[2 * i], native[i]) << i;
    // The sum is formed as int and cannot overflow 16 bits. Dividing by 2.0 keeps the half, for
    // example 3.5 between 3 and 4, from which the stored sample may differ by at most 0.5.
    const double between = (native[i] + native[i + 1]) / 2.0;
    ASSERT_LE(std::abs(doubled[2 * i + 1] - between), 0.5) << i;
    // Silence would meet every comparison above, so loud samples are counted as proof of real
    // content.
    if (std::abs(native[i]) > 3000) ++loud;
  }
  EXPECT_GT(loud, 100) << "a sound, not silence";
  // Played at its own pitch and full volume, a voice mixes to exactly those samples.
  Scene scene;
  AudioSystem* audio = scene.AddSubsystem<AudioSystem>();
  audio->LoadTable(Table(), "sounds.json", SCRAPLINE_SOURCE_CONTENT);
  // "steady" always plays at pitch 1, so each output sample matches one decoded sample without
  // interpolation.
  ASSERT_TRUE(audio->Play("steady"));
  std::vector<float> out(native.size());
  audio->Mix(out.data(), static_cast<int>(out.size()));
  // The mixer scales a sample to the range of -1 to 1 and passes it through tanh, which bends loud
  // values: 16384 becomes 0.5 and then about 0.462.
  for (size_t i = 0; i < native.size(); ++i)
    ASSERT_FLOAT_EQ(out[i], std::tanh(static_cast<float>(native[i]) / 32768.0f)) << i;
}

TEST(AudioTableTest, BadTablesNameTheField) {
  struct Case {
    // The complete table for the case, not a change applied to Table().
    const char* patch;
    const char* where;
  };
  // Covers unusable files, a value out of range, a number given as text, a missing field, an
  // engine that names an undeclared sound, and a table without sounds.
  for (Case c : {Case{R"({"sounds": {"x": {"file": "audio/none.ogg"}}})", "sounds.x.file"},
                 Case{R"({"sounds": {"x": {"file": "audio/sounds.json"}}})", "sounds.x.file"},
                 Case{R"({"sounds": {"x": {"file": "audio/impact.ogg", "pitchVariation": 3}}})",
                      "sounds.x.pitchVariation"},
                 Case{R"({"sounds": {"x": {"file": "audio/impact.ogg", "maxVoices": "2"}}})",
                      "sounds.x.maxVoices"},
                 Case{R"({"sounds": {"x": {}}})", "sounds.x.file"},
                 Case{R"({"sounds": {}, "engine": {"sound": "x"}})", "engine.sound"},
                 Case{R"({})", "sounds"}}) {
    Scene scene;
    AudioSystem* a = scene.AddSubsystem<AudioSystem>();
    try {
      a->LoadTable(json::parse(c.patch), "audio/sounds.json", SCRAPLINE_SOURCE_CONTENT);
      ADD_FAILURE() << c.patch << " was accepted";
    } catch (const ContentError& e) {
      // Compared for equality, so the path has to lead to the exact field and not just to the
      // sound that contains it.
      EXPECT_EQ(e.Where(), c.where) << e.what();
      EXPECT_EQ(e.File(), "audio/sounds.json");
    }
  }
}

}  // namespace
}  // namespace scrap
