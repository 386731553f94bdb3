// The script parser and runner under mutated scripts: every input loads or is refused with
// "file:line: reason", and what loads runs its first frames without a crash or a silent stop.
#include <gtest/gtest.h>

#include <sstream>

#include "../platform/ui/UiFixture.h"
#include "app/RunnerCommands.h"
#include "app/ScriptRunner.h"
#include "fuzz/Mutator.h"

using namespace scrap;

namespace {

// Command words end in a space so that an operand can follow directly. The zero byte is built with
// a count because the literal "\0" would convert to an empty string. Canvas/Button is the path of
// the image the fixture builds, so a mutated command can name an object that exists.
const std::vector<std::string> kScriptTokens = {"wait ",
                                                "frames ",
                                                "key ",
                                                "dump",
                                                "quit",
                                                "tap ",
                                                "press ",
                                                "move ",
                                                "release ",
                                                "drag ",
                                                "screenshot ",
                                                "# ",
                                                "\n",
                                                "\r\n",
                                                "\t",
                                                " ",
                                                std::string(1, '\0'),
                                                "0",
                                                "1",
                                                "-1",
                                                "1.5",
                                                "1e999",
                                                "1e-400",
                                                "nan",
                                                "inf",
                                                "0x10",
                                                "+5",
                                                "4294967296",
                                                "4294967297",
                                                "2147483647",
                                                "2147483648",
                                                "35791394",
                                                "35791395",
                                                "9223372036854775808",
                                                "1.6e17",
                                                "Y",
                                                "Space",
                                                "F1",
                                                "Canvas/Button",
                                                "540 960",
                                                "1080 1920",
                                                "-5 -5"};

// One fixture serves the whole run, so the scene and the registered commands are shared by all
// inputs, and a mutant meets whatever state the earlier ones left in the scene.
class ScriptFuzzTest : public test::UiFixture {
 protected:
  ScriptFuzzTest() {
    Log::SetEchoToStderr(false);
    // The commands are registered against this fixture's scene, and the ids are kept so the
    // destructor can remove exactly these hooks before the scene goes away.
    ids = AddRunnerCommands(scene, nullptr);
    GameObject* canvas = MakeCanvas("Canvas");
    MakeImage("Button", canvas, 200);
  }
  ~ScriptFuzzTest() override {
    for (int id : ids) ScriptHooks::Remove(id);
    Log::SetEchoToStderr(true);
  }

  // A refusal names the script and the line, then says why.
  static void ExpectLocated(const std::string& error, const std::string& input) {
    ASSERT_EQ(error.rfind("fuzz.txt:", 0), 0u)
        << error << "\ninput: " << ::testing::PrintToString(input);
    // The search starts at 9, the length of "fuzz.txt:", to skip the colon after the name. In
    // "fuzz.txt:3: why" it finds the separator at 10, so the text must be longer than 12
    // characters to hold a reason.
    size_t reason = error.find(": ", 9);
    ASSERT_NE(reason, std::string::npos) << error;
    EXPECT_GT(error.size(), reason + 2)
        << "an empty reason; input: " << ::testing::PrintToString(input);
  }

  // Uses a new runner for each input, so no script state carries over. A refused load must give a
  // located error and ends the check; a script that loads is then run frame by frame.
  void Check(const std::string& input) {
    ScriptRunner runner;
    std::string error;
    if (!runner.LoadText(input, "fuzz.txt", error)) {
      ExpectLocated(error, input);
      return;
    }
    std::ostringstream out;
    // Twelve frames at most, so a long wait or a huge frame count simply ends here and counts as a
    // pass.
    for (int frame = 0; frame < 12 && !runner.Finished(); ++frame) {
      // Cleared every frame so that a stop without a message shows up: the empty text fails the
      // prefix test in ExpectLocated.
      error.clear();
      if (!runner.BeforeFrame(scene, out, error)) {
        // BeforeFrame returns false both for a quit and for an error. Only QuitRequested tells
        // them apart, and a quit needs no message.
        if (!runner.QuitRequested()) ExpectLocated(error, input);
        return;
      }
      // The scene advances after the script's commands for the frame, so the input they produce is
      // handled before the next commands run.
      Frame();
    }
  }

  std::vector<int> ids;
};

TEST_F(ScriptFuzzTest, MutatedScriptsLoadOrAreRefusedWithTheirLine) {
  std::vector<test::CorpusEntry> corpus = test::LoadCorpus(SCRAPLINE_FUZZ_CORPUS "/script");
  ASSERT_FALSE(corpus.empty());
  // By default 50000 inputs or 10 seconds, whichever ends first, from seed 1. Unlike in the
  // content test, the samples get no stricter check: one that is refused with its line passes.
  test::FuzzBudget budget = test::FuzzBudget::FromEnvironment(50000, 10.0, 1);
  test::Mutator mutator(budget.seed, kScriptTokens);
  int runs = test::RunFuzz("script", corpus, mutator, budget,
                           [this](const std::string& input) { Check(input); });
  // Puts the count in the test report, which shows how far the run got when the time ended it
  // before the count.
  RecordProperty("inputs", runs);
  std::cout << "script fuzz: " << runs << " inputs, seed " << budget.seed << "\n";
}

}  // namespace
