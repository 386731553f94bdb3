/*
 * Turns a JSON object tree into game objects, in two stages: the whole hierarchy is built staged,
 * and only a complete one is activated. BuildStaged sets up a context and calls BuildObject, which
 * recurses through the children and, where an object names another template, calls that template's
 * BuildStaged. Bad content throws ContentError with the JSON path of the fault; the partial tree
 * is discarded on the way out. The Instantiate overloads turn that error into a log line and null,
 * while Validate lets it through.
 */
#include "platform/engine/Template.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentLibrary.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/JsonNumber.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace scrap {

namespace {
// BuildObject rejects keys that are not listed here, so a new object field has to be added to this
// list as well as read.
constexpr const char* kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                       "rotation", "scale", "components", "children", "template"};
// The root is depth 0, so 64 is still accepted and 65 throws. The count starts again inside each
// nested template.
constexpr int kMaxDepth = 64;

// Touches only the fields present in the JSON, so an object based on a template keeps the
// template's values for the rest.
void ApplyObjectFields(BuildContext& ctx, GameObject* go, const nlohmann::json& json,
                       const std::string& where) {
  ContentReader r(ctx, json, where);
  std::string name;
  if (r.Read("name", name)) go->SetName(name);
  std::string tag;
  if (r.Read("tag", tag)) go->SetTag(tag);
  if (const nlohmann::json* layer = r.Take("layer")) {
    // -1 stands for "no valid layer": a fraction, a boolean or a number that does not fit leaves
    // it there, and the range check below reports them all.
    int l = -1;
    if (layer->is_number_integer()) {
      if (!FitNumber(*layer, l)) l = -1;
    } else if (layer->is_string()) {
      l = Layers::NameToLayer(layer->get<std::string>());
      if (l < 0)
        throw ContentError(ctx.file, where + "/layer",
                           "unknown layer \"" + layer->get<std::string>() + "\"");
    }
    if (l < 0 || l > 31)
      throw ContentError(ctx.file, where + "/layer", "expected a layer name or 0-31");
    go->SetLayer(l);
  }
  bool active = true;
  if (r.Read("active", active)) go->SetActive(active);
  Vector3 v;
  if (r.Read("position", v)) go->transform()->SetLocalPosition(v);
  Quaternion q;
  if (r.Read("rotation", q)) go->transform()->SetLocalRotation(q);
  if (const nlohmann::json* s = r.Take("scale")) {
    if (s->is_number()) {
      float uniform = 0;
      if (!FitNumber(*s, uniform)) throw ContentError(ctx.file, where + "/scale", "too large");
      go->transform()->SetLocalScale(Vector3(uniform));
    } else {
      Vector3 sc;
      ContentValue<Vector3>::Parse(r, *s, sc);
      go->transform()->SetLocalScale(sc);
    }
  }
}

void BuildComponents(Scene&, BuildContext& ctx, GameObject* go, const nlohmann::json& list,
                     const std::string& where) {
  if (!list.is_array()) throw ContentError(ctx.file, where, "expected an array of components");
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& cj = list[i];
    std::string cwhere = where + "/" + std::to_string(i);
    if (!cj.is_object()) throw ContentError(ctx.file, cwhere, "expected a component object");
    auto typeIt = cj.find("type");
    if (typeIt == cj.end() || !typeIt->is_string()) {
      throw ContentError(ctx.file, cwhere, "component without a \"type\"");
    }
    std::string type = typeIt->get<std::string>();
    std::unique_ptr<Component> c = ComponentRegistry::Create(type);
    if (!c) throw ContentError(ctx.file, cwhere + "/type", "unknown component \"" + type + "\"");
    // Ownership passes to the object, so the raw pointer is kept for the steps below. Attaching
    // comes before Load, so the component already belongs to its object while it reads its fields.
    Component* raw = go->AttachComponent(std::move(c));
    ContentReader reader(ctx, cj, cwhere);
    reader.Take("type");
    bool enabled = true;
    if (reader.Read("enabled", enabled)) raw->SetEnabled(enabled);
    raw->Load(reader);
    reader.CheckAllRead();
  }
}
}  // namespace

GameObject* BuildObject(Scene& scene, BuildContext& ctx, const nlohmann::json& json,
                        Transform* parent, const std::string& where, int depth) {
  if (depth > kMaxDepth) throw ContentError(ctx.file, where, "objects nested too deeply");
  if (!json.is_object()) throw ContentError(ctx.file, where, "expected an object");
  // Checked before anything is created, so a misspelled key fails without leaving an object
  // behind.
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (std::find_if(std::begin(kObjectKeys), std::end(kObjectKeys),
                     [&](const char* k) { return it.key() == k; }) == std::end(kObjectKeys)) {
      throw ContentError(ctx.file, where + "/" + it.key(), "unknown field \"" + it.key() + "\"");
    }
  }
  GameObject* go = nullptr;
  if (auto t = json.find("template"); t != json.end()) {
    if (!t->is_string())
      throw ContentError(ctx.file, where + "/template", "expected a template path");
    std::string path = t->get<std::string>();
    ContentLibrary* lib = ctx.library ? ctx.library : ContentLibrary::Current();
    if (!lib) throw ContentError(ctx.file, where + "/template", "no content library");
    auto& stack = lib->LoadingStack();
    // The stack holds the paths being built right now. If A includes B and B includes A, it is [A,
    // B] when A turns up again, and this stops the endless recursion.
    if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
      throw ContentError(ctx.file, where + "/template",
                         "template \"" + path + "\" includes itself");
    }
    const Template* nested = nullptr;
    try {
      nested = &lib->GetTemplate(path);
    } catch (const ContentError& e) {
      throw ContentError(ctx.file, where + "/template", e.what());
    }
    go = nested->BuildStaged(scene, parent);
    go->SetSourceTemplate(nested);
  } else {
    go = scene.CreateStaged("GameObject", parent);
  }
  // Recorded before any field is applied, so a throw from here on lets BuildStaged discard the
  // partial tree. Children find it already set.
  if (!ctx.root) ctx.root = go;
  ApplyObjectFields(ctx, go, json, where);
  if (auto c = json.find("components"); c != json.end()) {
    BuildComponents(scene, ctx, go, *c, where + "/components");
  }
  if (auto ch = json.find("children"); ch != json.end()) {
    if (!ch->is_array()) throw ContentError(ctx.file, where + "/children", "expected an array");
    for (size_t i = 0; i < ch->size(); ++i) {
      // These children are added to the ones a nested template brought; they do not replace them.
      BuildObject(scene, ctx, (*ch)[i], go->transform(), where + "/children/" + std::to_string(i),
                  depth + 1);
    }
  }
  return go;
}

Template::Template(ContentLibrary* library, std::string path, nlohmann::json json)
    : library_(library),
      path_(std::move(path)),
      json_(std::make_unique<nlohmann::json>(std::move(json))) {}

Template::~Template() = default;

GameObject* Template::BuildStaged(Scene& scene, Transform* parent) const {
  Scene::CurrentScope scope(&scene);  // fields read the scene's layer names and registries
  BuildContext ctx;
  ctx.library = library_;
  ctx.file = path_;
  auto& stack = library_->LoadingStack();
  stack.push_back(path_);
  GameObject* root = nullptr;
  try {
    root = BuildObject(scene, ctx, *json_, parent, "", 0);
    // Runs once the whole tree exists, and inside the try, so a fixup that throws also discards
    // the tree.
    for (auto& fix : ctx.fixups) fix();
  } catch (...) {
    // The path must leave the stack on failure too, or the next build including this template
    // would be refused as including itself.
    stack.pop_back();
    if (ctx.root) scene.DiscardStaged(ctx.root);
    throw;
  }
  stack.pop_back();
  // When the root is itself based on another template, this replaces the source that BuildObject
  // recorded, so the outer file wins.
  root->SetSourceTemplate(this);
  return root;
}

// Catches only ContentError; other exceptions pass to the caller, after BuildStaged has cleaned
// up.
GameObject* Template::Instantiate(Scene& scene, Transform* parent) const {
  GameObject* root = nullptr;
  try {
    root = BuildStaged(scene, parent);
  } catch (const ContentError& e) {
    Log::Error(e.what());
    return nullptr;
  }
  scene.Activate(root);
  return root;
}

GameObject* Template::Instantiate(Scene& scene, const Vector3& position, const Quaternion& rotation,
                                  Transform* parent) const {
  GameObject* root = nullptr;
  try {
    root = BuildStaged(scene, parent);
  } catch (const ContentError& e) {
    Log::Error(e.what());
    return nullptr;
  }
  // Placed before activation, so code that runs on activation finds the root in its final
  // position.
  root->transform()->SetPositionAndRotation(position, rotation);
  scene.Activate(root);
  return root;
}

// Looks only at this file's own JSON: a rotation that the root inherits from a nested template is
// not seen and gives identity. A malformed value also gives identity instead of an error.
Quaternion Template::RootRotation() const {
  auto it = json_->find("rotation");
  if (it == json_->end() || !it->is_array() || it->size() != 3) return Quaternion(1, 0, 0, 0);
  float e[3];
  for (size_t i = 0; i < 3; ++i) {
    if (!FitNumber((*it)[i], e[i])) return Quaternion(1, 0, 0, 0);
  }
  return math::Euler(e[0], e[1], e[2]);
}

void Template::Validate(Scene& scene) const {
  GameObject* root = BuildStaged(scene, nullptr);
  scene.DiscardStaged(root);
}

}  // namespace scrap
