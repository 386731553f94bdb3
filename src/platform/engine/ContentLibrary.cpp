#include "platform/engine/ContentLibrary.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/ContentError.h"

namespace scrap {

namespace {
ContentLibrary* g_current = nullptr;
}

ContentLibrary::ContentLibrary(std::filesystem::path root)
    : root_(std::move(root)), previous_(g_current) {
  g_current = this;
}

ContentLibrary::~ContentLibrary() {
  if (g_current == this) g_current = previous_;
}

ContentLibrary* ContentLibrary::Current() {
  return g_current;
}

nlohmann::json ContentLibrary::ReadJson(std::string_view path) {
  std::string rel(path);
  if (rel.find("..") != std::string::npos || (!rel.empty() && rel[0] == '/')) {
    throw ContentError(rel, "", "content paths stay inside the content folder");
  }
  std::ifstream in(root_ / rel, std::ios::binary);
  if (!in) throw ContentError(rel, "", "file not found in " + root_.string());
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw ContentError(rel, "", std::string("syntax error: ") + e.what());
  }
}

const Template& ContentLibrary::GetTemplate(std::string_view path) {
  auto it = templates_.find(path);
  if (it != templates_.end()) return *it->second;
  nlohmann::json json = ReadJson(path);
  if (!json.is_object()) throw ContentError(std::string(path), "", "expected an object");
  auto t = std::make_unique<Template>(this, std::string(path), std::move(json));
  auto [pos, inserted] = templates_.emplace(std::string(path), std::move(t));
  return *pos->second;
}

const Template& ContentLibrary::AddTemplate(std::string path, nlohmann::json json) {
  auto t = std::make_unique<Template>(this, path, std::move(json));
  auto& slot = templates_[path];
  slot = std::move(t);
  return *slot;
}

const nlohmann::json& ContentLibrary::GetData(std::string_view path) {
  auto it = data_.find(path);
  if (it != data_.end()) return it->second;
  auto [pos, inserted] = data_.emplace(std::string(path), ReadJson(path));
  return pos->second;
}

void ContentLibrary::ValidateAll(Scene& scene) {
  std::vector<std::string> files;
  for (const char* folder : {"scenes", "templates", "generated/templates"}) {
    std::filesystem::path dir = root_ / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        files.push_back(std::filesystem::relative(entry.path(), root_).generic_string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) GetTemplate(f).Validate(scene);
}

}  // namespace scrap
