// The content folder: parsed template and data files, loaded once and cached.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Template.h"

namespace scrap {

class Scene;

/// Loads files of the content folder by content-relative path. The most recently constructed
/// library is Current(), which content references resolve through.
class ContentLibrary {
 public:
  explicit ContentLibrary(std::filesystem::path root);
  ~ContentLibrary();
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  static ContentLibrary* Current();
  const std::filesystem::path& Root() const { return root_; }

  /// The template at path; throws ContentError when it is missing or not valid JSON.
  const Template& GetTemplate(std::string_view path);
  /// A parsed data file (JSON); throws ContentError likewise.
  const nlohmann::json& GetData(std::string_view path);
  /// Registers a template built in code (tests, generated content) under a path.
  const Template& AddTemplate(std::string path, nlohmann::json json);
  /// Registers a data file built in code (tests) under a path, replacing what it held.
  const nlohmann::json& AddData(std::string path, nlohmann::json json);
  /// Builds and discards every template under scenes/, templates/ and generated/templates/,
  /// so a bad file stops the game before its first frame. Throws the first ContentError.
  void ValidateAll(Scene& scene);

  /// Parses the text of a content file; throws ContentError naming file, the JSON path and
  /// the line of the first problem (bad syntax, a number too large for a double, nesting
  /// too deep).
  static nlohmann::json ParseJson(std::string_view text, const std::string& file);

  /// Template files currently being loaded (to report reference cycles).
  std::vector<std::string>& LoadingStack() { return loading_; }

 private:
  nlohmann::json ReadJson(std::string_view path);
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  // By pointer: the header needs no JSON library, and a value handed out stays where it is.
  std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> data_;
  std::vector<std::string> loading_;
  ContentLibrary* previous_;
};

}  // namespace scrap
