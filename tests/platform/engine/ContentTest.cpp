/*
 * Checks how JSON content files become scene objects, and how the errors for bad ones read. A test
 * writes files into a scratch folder, asks the library for one by its relative path, then either
 * validates it or instantiates it into the fixture's scene. The component registered here receives
 * the field values, so its members show what a file produced. Two parser tests work without the
 * fixture: one compares parsing results with nlohmann's, the other checks how messages print
 * control characters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"

using namespace scrap;

namespace {

// A component with one field of each kind content files can hold.
class Gadget : public Component {
 public:
  float speed = 1;
  int count = 0;
  bool armed = false;
  std::string label;
  Vector3 offset{0};
  Color tint;
  std::vector<int> ids;
  // Written as a list of layers: [0, 5] sets bits 0 and 5, giving 1 + 32 = 33.
  LayerMask mask;
  Ref<Transform> target;
  // The file names an object by path, and the reference ends at the Gadget on that object.
  Ref<Gadget> partner;
  TemplateRef spawn;
  // The strings are the keys a file may use. A key that is not read here is refused as unknown, as
  // "sped" is below, while "type" and "enabled" are accepted without a Read.
  void Load(ContentReader& r) override {
    r.Read("speed", speed);
    r.Read("count", count);
    r.Read("armed", armed);
    r.Read("label", label);
    r.Read("offset", offset);
    r.Read("tint", tint);
    r.Read("ids", ids);
    r.Read("mask", mask);
    r.Read("target", target);
    r.Read("partner", partner);
    r.Read("spawn", spawn);
  }
};
// Files find the class by this name in "type"; an unregistered name such as "Gizmo" gives an
// unknown component error.
SCRAP_REGISTER_COMPONENT(Gadget);

class ContentTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folder. Clearing
  // it first drops files left by an earlier process that had the same id.
  ContentTest()
      : dir(std::filesystem::temp_directory_path() /
            ("scrap-content-" + std::to_string(::getpid()))),
        library(dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "templates");
    Log::SetEchoToStderr(false);
  }
  // This body runs before the members are destroyed, so the folder goes while the library still
  // exists. The echo switch is static and outlives the fixture, so it is turned back on here.
  ~ContentTest() override {
    std::filesystem::remove_all(dir);
    Log::SetEchoToStderr(true);
  }
  // Makes the parent folders too, since the constructor creates only "templates". The stream is a
  // temporary, so it is closed and the text is on disk before the next statement. An existing file
  // is replaced.
  void Write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  // The error a file gives when it is built, or "" if it builds.
  std::string ErrorOf(const std::string& rel) {
    try {
      // Lookup and validation both sit inside the try, so an error from either is returned. An
      // exception of another type passes through and fails the test.
      library.GetTemplate(rel).Validate(scene);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }
  // Must stay declared above the library, which is constructed from it; members are initialized in
  // declaration order.
  std::filesystem::path dir;
  Scene scene;
  ContentLibrary library;
};

TEST_F(ContentTest, BuildsHierarchyWithFieldsAndReferences) {
  Write("templates/part.json",
        R"({"name": "Part", "components": [{"type": "Gadget", "count": 7}]})");
  Write("templates/car.json", R"({
    "name": "Car", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
    "components": [{"type": "Gadget", "speed": 2.5, "armed": true, "label": "hi",
                    "offset": [1, 0, 0], "tint": "#FF000080", "ids": [1, 2, 3], "mask": [0, 5],
                    "target": "Body/Wheel", "partner": "Body", "spawn": "templates/part.json"}],
    "children": [
      {"name": "Body", "components": [{"type": "Gadget", "enabled": false}],
       "children": [{"name": "Wheel", "active": false, "position": [0, -1, 0]}]},
      {"template": "templates/part.json", "name": "Bumper", "position": [0, 0, 2]}
    ]})");
  GameObject* car = library.GetTemplate("templates/car.json").Instantiate(scene);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->Tag(), "Player");
  // The single number 2 in the file scales the y axis as well.
  EXPECT_NEAR(car->transform()->LocalScale().y, 2.0f, 1e-6f);
  auto* g = car->GetComponent<Gadget>();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->speed, 2.5f);
  EXPECT_TRUE(g->armed);
  EXPECT_EQ(g->label, "hi");
  // The last two hex digits are alpha: 0x80 is 128, so 128 / 255, about 0.502.
  EXPECT_NEAR(g->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(g->ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g->mask.value, (1u << 0) | (1u << 5));
  GameObject* wheel = car->transform()->Find("Body/Wheel")->gameObject();
  EXPECT_EQ(g->target.Get(), wheel->transform());
  EXPECT_FALSE(wheel->ActiveInHierarchy());
  GameObject* body = car->transform()->Find("Body")->gameObject();
  EXPECT_EQ(g->partner.Get(), body->GetComponent<Gadget>());
  EXPECT_FALSE(body->GetComponent<Gadget>()->Enabled());
  ASSERT_TRUE(g->spawn);
  EXPECT_EQ(g->spawn.Get()->Path(), "templates/part.json");
  Transform* bumper = car->transform()->Find("Bumper");
  ASSERT_NE(bumper, nullptr);
  // The 7 comes from part.json, while the name and position beside the "template" key come from
  // car.json.
  EXPECT_EQ(bumper->gameObject()->GetComponent<Gadget>()->count, 7);
  // Compares pointers: the nested object and the spawn reference lead to the same template object,
  // not to two loads of one path.
  EXPECT_EQ(bumper->gameObject()->SourceTemplate(), g->spawn.Get());
  EXPECT_EQ(car->SourceTemplate()->Path(), "templates/car.json");
  // A second instance is a fresh hierarchy.
  GameObject* car2 = library.GetTemplate("templates/car.json").Instantiate(scene);
  // Each instance's reference points at its own Wheel, not at the first car's.
  EXPECT_NE(car2->GetComponent<Gadget>()->target.Get(), g->target.Get());
}

TEST_F(ContentTest, BadFilesNameFilePathAndReason) {
  struct Case {
    const char* json;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"components": [{"type": "Gadget", "sped": 1}]})",
       "/components/0/sped: unknown field \"sped\""},
      {R"({"components": [{"type": "Gizmo"}]})", "/components/0/type: unknown component \"Gizmo\""},
      {R"({"components": [{"type": "Gadget", "speed": "fast"}]})",
       "/components/0/speed: expected a number"},
      {R"({"components": [{"type": "Gadget", "count": 1.5}]})",
       "/components/0/count: expected an integer"},
      {R"({"components": [{"type": "Gadget", "target": "Nowhere"}]})",
       "/components/0/target: no object at path \"Nowhere\""},
      {R"({"children": [{"name": "A", "colour": 1}]})", "/children/0/colour: unknown field"},
      {R"({"components": [{"type": "Gadget", "spawn": "templates/missing.json"}]})",
       "templates/missing.json"},
      {R"({"template": "templates/bad.json"})", "templates/bad.json"},
      {R"({"components": [{"type": "Gadget", "mask": ["NoSuchLayer"]}]})",
       "unknown layer \"NoSuchLayer\""},
      {R"({"name": "x",,})", "syntax error"},
      // Numbers beyond a double, beyond the field's type, and references a file cannot name.
      {R"({"components": [{"type": "Gadget", "offset": [0, 1e999, 0]}]})",
       "/components/0/offset/1: line 1, column 50: the number 1e999 is too large"},
      {R"({"name": -1e400})", ": /name: line 1, column 10: the number -1e400 is too large"},
      {R"({"components": [{"type": "Gadget", "count": 4294967296}]})",
       "/components/0/count: expected an integer from -2147483648 to 2147483647"},
      {R"({"components": [{"type": "Gadget", "speed": 1e300}]})",
       "/components/0/speed: the number is too large"},
      {R"({"components": [{"type": "Gadget", "offset": [0, 1e300, 0]}]})",
       "/components/0/offset: a number is too large"},
      {R"({"components": [{"type": "Gadget", "mask": 4294967296}]})",
       "/components/0/mask: expected layer bits"},
      {R"({"layer": 4294967301})", "/layer: expected a layer name or 0-31"},
      {R"({"components": [{"type": "Gadget", "spawn": "templates/\u0000x.json"}]})",
       "/components/0/spawn: template \"templates/\\u0000x.json\": templates/\\u0000x.json: a "
       "content path holds no control characters"},
      {R"({"components": [{"type": "Gadget", "spawn": "templates"}]})",
       "/components/0/spawn: template \"templates\": templates: file not found"},
      // A key given twice would have its first value dropped without a word.
      {R"({"components": [{"type": "Gadget", "speed": 1, "count": 2, "speed": 3}]})",
       "/components/0/speed: the key \"speed\" appears twice in this object"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets its own file name, so the check for that name in the message cannot be met by
    // another case's error.
    std::string rel = "templates/case" + std::to_string(i++) + ".json";
    Write(rel, c.json);
    std::string error = ErrorOf(rel);
    EXPECT_NE(error.find(rel), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
  EXPECT_EQ(scene.ObjectCount(), 0) << "nothing half-built stays behind";
  // Brackets alone, deeper than any file needs.
  Write("templates/deep.json", "{\"children\": " + std::string(300, '[') + "}");
  // The 300 brackets are never closed, yet the depth limit of 256 is reached before the missing
  // ends matter. The second call shows that a failed file fails again when asked for again.
  EXPECT_NE(ErrorOf("templates/deep.json").find("/children"), std::string::npos);
  EXPECT_NE(ErrorOf("templates/deep.json").find("values nested deeper than 256 levels"),
            std::string::npos)
      << ErrorOf("templates/deep.json");
}

// Expanding this file would need the file itself as a child, without end, so it has to end in an
// error.
TEST_F(ContentTest, SelfIncludingTemplateIsRefused) {
  Write("templates/loop.json", R"({"children": [{"template": "templates/loop.json"}]})");
  EXPECT_NE(ErrorOf("templates/loop.json").find("includes itself"), std::string::npos);
}

TEST_F(ContentTest, InstantiateOfBadTemplateLogsAndReturnsNull) {
  Write("templates/bad.json", R"({"components": [{"type": "Nope"}]})");
  // Has to exist before Instantiate runs, to catch what it logs.
  LogCapture log;
  // Unlike Validate, which throws, Instantiate turns the content error into a log entry and a null
  // result, so callers must check the pointer.
  EXPECT_EQ(library.GetTemplate("templates/bad.json").Instantiate(scene), nullptr);
  EXPECT_TRUE(log.Contains("unknown component"));
}

TEST_F(ContentTest, ValidateAllStopsAtTheFirstBadFile) {
  Write("templates/good.json", R"({"components": [{"type": "Gadget"}]})");
  Write("scenes/main.json", R"({"children": [{"template": "templates/good.json"}]})");
  EXPECT_NO_THROW(library.ValidateAll(scene));
  Write("templates/zz.json", R"({"components": [{"type": "Gadget", "bogus": 1}]})");
  try {
    library.ValidateAll(scene);
    // FAIL returns from the test rather than throwing, so the catch below sees only errors from
    // ValidateAll.
    FAIL() << "expected an error";
  } catch (const ContentError& e) {
    // The exception carries the file and the place inside it separately, so callers need not take
    // the message apart.
    EXPECT_EQ(e.File(), "templates/zz.json");
    EXPECT_EQ(e.Where(), "/components/0/bogus");
  }
}

// The parser that locates errors reads every real content file as the library's own parser
// does.
TEST(ContentParseTest, EveryContentFileParsesAsTheJsonLibraryReadsIt) {
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(SCRAPLINE_SOURCE_CONTENT)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    // Binary mode hands both parsers the file's exact bytes.
    std::ifstream in(e.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ContentLibrary::ParseJson(text, e.path().string()), nlohmann::json::parse(text))
        << e.path();
    ++files;
  }
  // Without this, an empty folder would pass with nothing compared.
  EXPECT_GT(files, 0);
}

TEST(ContentParseTest, ControlCharactersInMessagesAreWrittenOut) {
  // The length 8 is needed because the name holds a null after "a"; without it the string would
  // end there.
  ContentError e(std::string("a\0b.json", 8), "/x", "bad\x1b[2J");
  EXPECT_STREQ(e.what(), "a\\u0000b.json: /x: bad\\u001b[2J");
  EXPECT_EQ(e.File(), std::string("a\0b.json", 8)) << "the parts keep the file's own bytes";
}

// Both a climb through ".." and an absolute path are refused at lookup, for templates and plain
// data alike.
TEST_F(ContentTest, PathsMayNotLeaveTheContentFolder) {
  EXPECT_THROW(library.GetTemplate("../etc/passwd"), ContentError);
  EXPECT_THROW(library.GetData("/etc/passwd"), ContentError);
}

}  // namespace
