/*
 * Runs coroutine sequences on a component and checks when they start, at which point of a frame
 * each kind of wait resumes, and what ends them. A sequence body leaves its trace in a string log
 * or a counter passed by pointer, and the test compares that trace after ticking the scene by
 * hand. The fixture's component and a marker subsystem can write to the same log, so the order of
 * entries shows the order of phases. Between frames the returned handle tells whether the sequence
 * is still alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"

using namespace scrap;

namespace {

// Logs its per-frame callbacks and runs whichever sequence a test starts on it.
class Host : public Component {
 public:
  // Null keeps the callbacks silent. Tests that compare the log with a sequence's own entries set
  // it to null, or Update and the others would mix in.
  std::vector<std::string>* log = nullptr;
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Note(const std::string& s) {
    if (log) log->push_back(s);
  }
};

// A tiny subsystem that marks where the tween and render phases sit in the frame.
class PhaseMarker : public Subsystem {
 public:
  // The log is borrowed, so the marker's entries interleave with those of the Host that writes to
  // the same vector.
  explicit PhaseMarker(std::vector<std::string>* log) : log_(log) {}
  void OnFixedStep(float) override { log_->push_back("Simulate"); }
  void OnTweens(float) override { log_->push_back("Tweens"); }
  void OnRender() override { log_->push_back("Render"); }

 private:
  std::vector<std::string>* log_;
};

// gtest builds a new fixture for each test, so scene, host and log start fresh every time.
class SequenceTest : public ::testing::Test {
 protected:
  SequenceTest() {
    // Equal to the default Frame() step, so a default frame brings one physics step and the
    // expected logs stay predictable.
    scene.Clock().fixedDeltaTime = 0.02f;
    host = scene.CreateObject("host")->AddComponent<Host>();
    scene.Tick(0.001f);  // get Start out of the way
    // Attached after the warm-up tick, so that frame leaves no entries in the log.
    host->log = &log;
  }
  void Frame(float dt = 0.02f) { scene.Tick(dt); }
  Scene scene;
  Host* host;
  std::vector<std::string> log;
};

Sequence Steps(std::vector<std::string>* log) {
  log->push_back("step1");
  co_await NextFrame();
  log->push_back("step2");
}

TEST_F(SequenceTest, FirstStepRunsInsideStart) {
  host->log = nullptr;
  // The body runs up to its first co_await before StartSequence returns, so "step1" is there
  // without a tick.
  SequenceHandle h = host->StartSequence(Steps(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"step1"}));
  EXPECT_TRUE(h.IsRunning());
  Frame();
  EXPECT_EQ(log.back(), "step2");
  // Running off the end of the body finishes the sequence in the frame that resumed it.
  EXPECT_FALSE(h.IsRunning());
}

Sequence WaitKinds(std::vector<std::string>* log) {
  co_await NextPhysicsStep();
  log->push_back("afterPhysics");
  co_await NextFrame();
  log->push_back("afterFrame");
  co_await EndOfFrame();
  log->push_back("endOfFrame");
}

TEST_F(SequenceTest, EachWaitResumesAtItsPlaceInTheFrame) {
  scene.AddSubsystem<PhaseMarker>(&log);
  host->StartSequence(WaitKinds(&log));
  Frame();  // one physics step, then the frame wait resumes after Update
  Frame();
  // NextFrame is awaited during the first frame's physics phase, yet it does not resume after that
  // same frame's Update; "afterFrame" comes in the second frame. EndOfFrame, awaited there, still
  // resumes in that frame, behind Render.
  std::vector<std::string> expected = {"FixedUpdate", "Simulate",   "afterPhysics", "Update",
                                       "Tweens",      "LateUpdate", "Render",       "FixedUpdate",
                                       "Simulate",    "Update",     "afterFrame",   "Tweens",
                                       "LateUpdate",  "Render",     "endOfFrame"};
  EXPECT_EQ(log, expected);
}

Sequence Timed(std::vector<std::string>* log, float seconds, bool real) {
  if (real) {
    co_await WaitForSecondsRealtime(seconds);
  } else {
    co_await WaitForSeconds(seconds);
  }
  // Stamps the frame of the resumption, so a test can count how many frames the wait took.
  log->push_back("done at " + std::to_string(Time::FrameCount()));
}

TEST_F(SequenceTest, GameTimeWaitsFollowTimeScaleRealTimeWaitsDoNot) {
  host->log = nullptr;
  Time::SetTimeScale(0.5f);
  std::vector<std::string> game, real;
  uint64_t start = Time::FrameCount();
  host->StartSequence(Timed(&game, 0.1f, false));
  host->StartSequence(Timed(&real, 0.1f, true));
  // Two frames more than the slower wait needs; the size checks below then show that both finished
  // before element 0 is read.
  for (int i = 0; i < 12; ++i) Frame(0.02f);
  ASSERT_EQ(game.size(), 1u);
  ASSERT_EQ(real.size(), 1u);
  EXPECT_EQ(real[0], "done at " + std::to_string(start + 5));   // 5 × 0.02 real
  EXPECT_EQ(game[0], "done at " + std::to_string(start + 10));  // 10 × 0.01 game
}

Sequence Forever(int* counter) {
  for (;;) {
    ++*counter;
    co_await NextFrame();
  }
}

TEST_F(SequenceTest, StopStopAllAndDeactivationEndSequences) {
  host->log = nullptr;
  int a = 0, b = 0, c = 0;
  SequenceHandle ha = host->StartSequence(Forever(&a));
  SequenceHandle hb = host->StartSequence(Forever(&b));
  Frame();
  host->StopSequence(ha);
  Frame();
  // a counts 1 at the start and 2 in the first frame, then is stopped. b gets one frame more and
  // reaches 3.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  host->StopAllSequences();
  Frame();
  EXPECT_EQ(b, 3);
  EXPECT_FALSE(hb.IsRunning());

  SequenceHandle hc = host->StartSequence(Forever(&c));
  host->SetEnabled(false);  // disabling the component alone keeps it running
  Frame();
  EXPECT_EQ(c, 2);
  host->gameObject()->SetActive(false);
  EXPECT_FALSE(hc.IsRunning());
  // Reactivating does not revive what deactivation ended: c stays at 2.
  host->gameObject()->SetActive(true);
  Frame();
  EXPECT_EQ(c, 2);
  EXPECT_EQ(scene.Sequences().LiveCount(), 0);
}

TEST_F(SequenceTest, DestroyingTheOwnerEndsItsSequences) {
  int n = 0;
  SequenceHandle h = host->StartSequence(Forever(&n));
  scene.Destroy(host->gameObject());
  // The handle is checked after a full frame, so the test does not depend on whether Destroy acts
  // at once or during the tick.
  Frame();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(scene.Sequences().LiveCount(), 0);
}

TEST_F(SequenceTest, InactiveObjectStartsNothing) {
  int n = 0;
  host->gameObject()->SetActive(false);
  SequenceHandle h = host->StartSequence(Forever(&n));
  EXPECT_FALSE(h.IsRunning());
  // Not even the part before the first wait ran; on an active object n would already be 1.
  EXPECT_EQ(n, 0);
}

Sequence Child(std::vector<std::string>* log) {
  log->push_back("child start");
  co_await NextFrame();
  log->push_back("child end");
}

Sequence Parent(std::vector<std::string>* log) {
  log->push_back("parent start");
  co_await Child(log);
  log->push_back("parent end");
}

TEST_F(SequenceTest, InlineChildRunsAsPartOfParent) {
  host->log = nullptr;
  SequenceHandle h = host->StartSequence(Parent(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  Frame();
  // One frame is enough for both endings: when the child finishes, the parent goes on at once
  // without waiting for another frame.
  EXPECT_EQ(log,
            (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
  EXPECT_FALSE(h.IsRunning());

  log.clear();
  h = host->StartSequence(Parent(&log));
  host->StopSequence(h);  // stopping the parent takes the child with it
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
}

Sequence StopsItself(Component* owner, int* after) {
  owner->StopAllSequences();
  // The handle already reads as not running when StartSequence returns, and the second increment
  // is never reached, so the count stays 1.
  ++*after;  // still runs: a sequence stopped while executing ends at its next wait
  co_await NextFrame();
  ++*after;
}

Sequence Starter(Component* owner, std::vector<std::string>* log) {
  // Unlike co_await Child(log), this starts an independent sequence with its own handle, and the
  // starter waits on that handle.
  SequenceHandle other = owner->StartSequence(Child(log));
  co_await WaitFor(other);
  log->push_back("starter saw child finish");
}

TEST_F(SequenceTest, SequencesCanStopThemselvesAndStartOthers) {
  host->log = nullptr;
  int after = 0;
  SequenceHandle h = host->StartSequence(StopsItself(host, &after));
  EXPECT_FALSE(h.IsRunning());
  Frame();
  EXPECT_EQ(after, 1);

  host->StartSequence(Starter(host, &log));
  Frame();
  Frame();
  EXPECT_EQ(log,
            (std::vector<std::string>{"child start", "child end", "starter saw child finish"}));
}

Sequence Until(bool* flag, int* resumedAt) {
  // The lambda captures the pointer, so each check reads the flag's current value and not the one
  // from the start.
  co_await WaitUntil([flag] { return *flag; });
  *resumedAt = static_cast<int>(Time::FrameCount());
}

TEST_F(SequenceTest, ConditionIsCheckedEachFrameAfterUpdate) {
  host->log = nullptr;
  bool flag = false;
  int resumedAt = -1;
  host->StartSequence(Until(&flag, &resumedAt));
  Frame();
  Frame();
  EXPECT_EQ(resumedAt, -1);
  flag = true;
  Frame();
  // The flag was set between frames, and the very next frame resumed the sequence.
  EXPECT_EQ(resumedAt, static_cast<int>(Time::FrameCount()));
}

}  // namespace
