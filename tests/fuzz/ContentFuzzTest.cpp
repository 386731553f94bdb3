// The content loader under mutated files: templates, materials, the item table and the physics
// settings either load or end in a ContentError that names the file; no other exception, no
// crash, no sanitizer report.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "fuzz/Mutator.h"
#include "game/garage/ItemTable.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

using namespace scrap;

namespace {

// The mutator drops these in whole, so the strings carry their own quotes and can land as valid
// JSON values. The numbers sit on or past type limits: 2147483648 is one over the int32 maximum,
// 18446744073709551616 is one over the uint64 maximum, and 1e999 is too large for a double. The
// last token is the path a template mutant itself is loaded under, so a mutant can refer to
// itself.
const std::vector<std::string> kJsonTokens = {"1e999",
                                              "-1e999",
                                              "1e-400",
                                              "0",
                                              "-1",
                                              "2147483648",
                                              "-2147483649",
                                              "4294967296",
                                              "9223372036854775808",
                                              "18446744073709551616",
                                              "1.5",
                                              "null",
                                              "true",
                                              "false",
                                              "[",
                                              "]",
                                              "{",
                                              "}",
                                              ",",
                                              ":",
                                              "\"",
                                              "\"\\u0000\"",
                                              "\"\\u0000templates/x.json\"",
                                              "\"templates/fx/PartExplosion.json\"",
                                              "\"materials/flag.json\"",
                                              "\"materials/\"",
                                              "\"sprites/ui/\"",
                                              "\"builtin:white\"",
                                              "\"../physics.json\"",
                                              "\"/etc/passwd\"",
                                              "\"type\"",
                                              "\"components\"",
                                              "\"children\"",
                                              "\"template\"",
                                              "\"layer\"",
                                              "\"scale\"",
                                              "[1e999, 0, 0]",
                                              "[[[[[[[[[[[[[[[[",
                                              "\"#FFFFFFFF\"",
                                              "\"#GG0000\"",
                                              "{\"type\": \"Image\"}",
                                              "\"templates/fuzz.json\""};

// Which loader a corpus entry feeds: its file name says (template-, material-, items-,
// physics).
enum class Kind { Template, Material, Items, Physics };
// Only a prefix at position 0 counts. A name that matches none of them falls through to Template,
// so a sample for another loader must carry its prefix or it is fed to the wrong one.
Kind KindOf(const std::string& name) {
  if (name.rfind("material-", 0) == 0) return Kind::Material;
  if (name.rfind("items-", 0) == 0) return Kind::Items;
  if (name.rfind("physics", 0) == 0) return Kind::Physics;
  return Kind::Template;
}

// The path a mutant is loaded under, apart from every real file.
std::string FileOf(Kind kind) {
  // Indexed by the value of Kind, so the order here must follow the enum: Items is 2 and gives
  // items/fuzz.json. A new kind needs its path at the same position.
  static const char* kFiles[] = {"templates/fuzz.json", "materials/fuzz.json", "items/fuzz.json",
                                 "fuzz-physics.json"};
  return kFiles[static_cast<int>(kind)];
}

class ContentFuzzTest : public ::testing::Test {
 protected:
  // The real layer names, which templates refer to; the physics target changes them.
  ContentFuzzTest() : library(SCRAPLINE_SOURCE_CONTENT) {
    // The log echo and the physics settings are static state that outlives the fixture, so the
    // constructor sets both up and the destructor puts both back.
    Log::SetEchoToStderr(false);
    RealPhysics();
  }
  ~ContentFuzzTest() override {
    // The destructor body runs before the members are destroyed, so the library can still supply
    // physics.json here.
    RealPhysics();
    Log::SetEchoToStderr(true);
  }
  void RealPhysics() { Physics::LoadSettings(library.GetData("physics.json"), "physics.json"); }

  // Takes one text through parsing and then the loader for its kind, and lets every exception out.
  // Check sorts those exceptions, while the test body calls Load directly for the samples, where
  // none may be thrown.
  void Load(Kind kind, const std::string& file, const std::string& text) {
    nlohmann::json json = ContentLibrary::ParseJson(text, file);
    switch (kind) {
      case Kind::Template:
        library.AddTemplate(file, std::move(json)).Validate(scene);
        break;
      case Kind::Material:
        // MaterialLibrary::Load is given only a path, so the parsed data has to be registered
        // under that path first.
        library.AddData(file, std::move(json));
        MaterialLibrary::Load(file);
        break;
      case Kind::Items: {
        // The table is parsed directly and not through the library, so the context has to be
        // filled by hand with the library and the file name.
        BuildContext ctx;
        ctx.library = &library;
        ctx.file = file;
        ContentReader reader(ctx, json, "");
        ItemTable table;
        table.Parse(reader, json);
        break;
      }
      case Kind::Physics:
        Physics::LoadSettings(json, file);
        // A mutant that loads has just replaced the settings for the whole process, layer names
        // included, so the real ones go back before the next input.
        RealPhysics();
        break;
    }
  }

  // Loading and a ContentError are both good outcomes. Any other std::exception is turned into a
  // test failure here, so the report can print the input that caused it, and RunFuzz stops at that
  // failure.
  void Check(Kind kind, const std::string& text) {
    const std::string file = FileOf(kind);
    try {
      Load(kind, file, text);
    } catch (const ContentError& e) {
      // The outermost file that was read is the one named first.
      EXPECT_EQ(std::string(e.what()).rfind(file + ": ", 0), 0u)
          << e.what() << "\ninput: " << ::testing::PrintToString(text);
      EXPECT_FALSE(e.Reason().empty()) << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a content error: " << e.what()
                    << "\ninput: " << ::testing::PrintToString(text);
    }
  }

  Scene scene;
  // Built before the constructor body runs, which already reads physics.json from it.
  ContentLibrary library;
};

TEST_F(ContentFuzzTest, MutatedContentLoadsOrNamesItsFile) {
  std::vector<test::CorpusEntry> all = test::LoadCorpus(SCRAPLINE_FUZZ_CORPUS "/content");
  ASSERT_FALSE(all.empty());
  test::FuzzBudget budget = test::FuzzBudget::FromEnvironment(20000, 20.0, 1);
  int total = 0;
  // Each loader mutates its own samples, a share of the budget each.
  for (Kind kind : {Kind::Template, Kind::Material, Kind::Items, Kind::Physics}) {
    std::vector<test::CorpusEntry> corpus;
    for (const auto& e : all) {
      if (KindOf(e.name) == kind) corpus.push_back(e);
    }
    ASSERT_FALSE(corpus.empty());
    // The samples themselves load.
    for (const auto& e : corpus) {
      // Stricter than Check: a sample that ends in a ContentError fails here, since mutants of a
      // broken sample would mostly stop at the same early error.
      EXPECT_NO_THROW(Load(kind, FileOf(kind), e.bytes)) << e.name;
    }
    test::FuzzBudget share = budget;
    // With the defaults each loader gets 20000 / 4 = 5000 inputs and 20 / 4 = 5 seconds. The 4 is
    // the count of kinds in the loop and has to change with it.
    share.runs = budget.runs / 4;
    share.seconds = budget.seconds / 4;
    // Each kind gets its own random sequence: seed 1 gives 1, 2, 3 and 4. To replay a failure, set
    // the printed base seed, not the sum.
    test::Mutator mutator(budget.seed + static_cast<uint64_t>(kind), kJsonTokens);
    total += test::RunFuzz("content", corpus, mutator, share,
                           [&](const std::string& input) { Check(kind, input); });
    // RunFuzz stops at any failure in the current test, so the remaining kinds would each end
    // after one sample.
    if (HasFailure()) return;
  }
  std::cout << "content fuzz: " << total << " inputs, seed " << budget.seed << "\n";
}

}  // namespace
