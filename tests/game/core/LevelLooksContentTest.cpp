// The shipped levels show what the game does: every sky a level can get draws the colours its
// blend changes, and every pit stop has its levitation and arrival effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Render.h"

using namespace scrap;

namespace {

nlohmann::json Load(const std::string& path) {
  std::ifstream in(std::string(SCRAPLINE_SOURCE_CONTENT) + "/" + path);
  EXPECT_TRUE(in.good()) << path;
  return nlohmann::json::parse(in);
}

// Every object of a content tree, depth first.
void Walk(const nlohmann::json& object, const std::function<void(const nlohmann::json&)>& visit) {
  visit(object);
  if (object.contains("children")) {
    for (const nlohmann::json& child : object["children"]) Walk(child, visit);
  }
}

std::vector<std::string> LevelFiles() {
  // The hand-made levels are generated; the generated level's template is kept by hand.
  std::vector<std::string> out;
  for (const char* folder : {"generated/templates/levels", "templates/levels"}) {
    for (auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(SCRAPLINE_SOURCE_CONTENT) / folder)) {
      if (entry.path().extension() == ".json")
        out.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  return out;
}

// Every sky pattern a generated level draws and every hand-made level's sky: its shader draws
// every colour set, and the colours a level change blends are among them (a sky without its
// horizon colours blends to white, and a loaded sky of another shader never changes again).
TEST(LevelLooksContentTest, EverySkyHasEveryColourItsShaderBlends) {
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Scene scene;
  const std::map<ShaderKind, std::set<std::string>> drawn = {
      {ShaderKind::Sky, {"_SkyColor1", "_SkyColor2", "_SkyColor3"}},
      {ShaderKind::SkyGradient, {"_Color1", "_Color2"}}};
  const std::set<std::string> blended = {"_SkyColor2", "_SkyColor3"};
  std::set<std::string> skies;
  Walk(Load("scenes/main.json"), [&](const nlohmann::json& o) {
    for (const nlohmann::json& c : o.value("components", nlohmann::json::array())) {
      for (const nlohmann::json& p : c.value("colorPatterns", nlohmann::json::array()))
        skies.insert(p["material"].get<std::string>());
    }
  });
  const size_t patterns = skies.size();
  EXPECT_GE(patterns, 2u) << "generated levels draw from several patterns";
  for (const std::string& file : LevelFiles()) {
    Walk(Load(file), [&](const nlohmann::json& o) {
      for (const nlohmann::json& c : o.value("components", nlohmann::json::array())) {
        if (c.contains("skybox") && c["skybox"].is_string()) skies.insert(c["skybox"]);
      }
    });
  }
  EXPECT_GT(skies.size(), patterns) << "the hand-made levels' skies are checked too";
  for (const std::string& path : skies) {
    SCOPED_TRACE(path);
    std::shared_ptr<Material> sky = MaterialLibrary::Load(path);
    ASSERT_TRUE(sky);
    auto colours = drawn.find(sky->Shader());
    ASSERT_NE(colours, drawn.end()) << "not a sky shader";
    for (const std::string& name : colours->second) EXPECT_TRUE(sky->HasColor(name)) << name;
    for (const std::string& name : blended)
      EXPECT_TRUE(colours->second.count(name)) << name << " is blended but not drawn";
  }
}

// Each pit stop of every level names both effects, and they are particle effects inside it.
TEST(LevelLooksContentTest, EveryPitStopHasItsLevitationAndFinishEffects) {
  int pitStops = 0;
  for (const std::string& file : LevelFiles()) {
    SCOPED_TRACE(file);
    const nlohmann::json level = Load(file);
    Walk(level, [&](const nlohmann::json& o) {
      for (const nlohmann::json& c : o.value("components", nlohmann::json::array())) {
        if (c.value("type", "") != "PitStop") continue;
        ++pitStops;
        for (const char* field : {"levitatFX", "finishFX"}) {
          ASSERT_TRUE(c.contains(field) && c[field].is_string()) << o.value("name", "") << field;
          // The reference is a path from the file's root; its last name is a child here.
          const std::string path = c[field];
          const std::string leaf = path.substr(path.rfind('/') + 1);
          bool found = false;
          for (const nlohmann::json& child : o.value("children", nlohmann::json::array())) {
            if (child.value("name", "") != leaf) continue;
            for (const nlohmann::json& fx : child.value("components", nlohmann::json::array()))
              found = found || fx.value("type", "") == "ParticleSystem";
          }
          EXPECT_TRUE(found) << path << " is no particle effect of its pit stop";
        }
      }
    });
  }
  EXPECT_EQ(pitStops, 6 * 3) << "three stages in each of the five levels and the template";
}

}  // namespace
