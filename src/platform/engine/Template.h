// A parsed scene or template file that can be instantiated into a fresh hierarchy.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/engine/MathTypes.h"

namespace scrap {

class ContentLibrary;
class GameObject;
class Scene;
class Transform;
struct BuildContext;

/// One content file describing an object hierarchy. Instances remember their template.
class Template {
 public:
  Template(ContentLibrary* library, std::string path, nlohmann::json json);
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  /// Content-relative path ("templates/zombie.json").
  const std::string& Path() const { return path_; }
  const nlohmann::json& Json() const { return *json_; }
  /// The rotation the file gives its root object (identity when it gives none).
  Quaternion RootRotation() const;

  /// Builds a live instance; its creation calls run before this returns. Null (and an error
  /// in the log) if the file does not build.
  GameObject* Instantiate(Scene& scene, Transform* parent = nullptr) const;
  GameObject* Instantiate(Scene& scene, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr) const;
  /// Builds an instance outside the live scene; throws ContentError on a bad file.
  GameObject* BuildStaged(Scene& scene, Transform* parent) const;
  /// Builds and discards an instance, so every error of the file surfaces now.
  void Validate(Scene& scene) const;

 private:
  ContentLibrary* library_;
  std::string path_;
  std::unique_ptr<nlohmann::json> json_;  // by pointer: the header needs no JSON library
};

/// Builds the object described by json (and its children) into ctx's file.
GameObject* BuildObject(Scene& scene, BuildContext& ctx, const nlohmann::json& json,
                        Transform* parent, const std::string& where, int depth);

}  // namespace scrap
