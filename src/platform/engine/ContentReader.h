// Reads one component's editor fields from its content-file object, with typed fields,
// references by path inside the same file and references to other template files.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/ContentError.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

class ContentLibrary;
class Template;
class ContentReader;

/// A reference to a template file, resolved while loading.
struct TemplateRef {
  const Template* target = nullptr;
  const Template* Get() const { return target; }
  explicit operator bool() const { return target != nullptr; }
};

/// How one C++ type is read from JSON. Specialise it for a type a component field uses;
/// Parse throws through reader.Fail on a mistyped value.
template <class T, class Enable = void>
struct ContentValue;

/// State shared by every reader while one file's hierarchy is built.
struct BuildContext {
  ContentLibrary* library = nullptr;
  std::string file;
  GameObject* root = nullptr;
  std::vector<std::function<void()>> fixups;  // reference resolution after the build
};

/// The fields of one component in a content file.
class ContentReader {
 public:
  ContentReader(BuildContext& ctx, const nlohmann::json& fields, std::string where);

  /// Reads an optional field into out; false (out untouched) when absent.
  template <class T>
  bool Read(std::string_view field, T& out) {
    const nlohmann::json* v = Take(field);
    if (!v) return false;
    std::string saved = current_;
    current_ = where_ + "/" + std::string(field);
    ContentValue<T>::Parse(*this, *v, out);
    current_ = saved;
    return true;
  }
  /// Reads a field that must be there.
  template <class T>
  void Require(std::string_view field, T& out) {
    if (!Read(field, out)) Fail(std::string("missing field \"") + std::string(field) + "\"");
  }
  /// Reads an enumeration by name (names listed in value order) or by its number.
  template <class E>
  bool ReadEnum(std::string_view field, E& out, std::initializer_list<std::string_view> names) {
    int index = 0;
    if (!ReadEnumIndex(field, index, names)) return false;
    out = static_cast<E>(index);
    return true;
  }
  /// The raw value of a field, marked as read; null when absent.
  const nlohmann::json* Take(std::string_view field);
  bool Has(std::string_view field) const;

  /// Throws a ContentError at the field being read.
  [[noreturn]] void Fail(const std::string& reason) const;
  /// Throws if a field was never read: it is unknown to the component.
  void CheckAllRead() const;

  BuildContext& Context() { return ctx_; }
  const std::string& Where() const { return current_; }

 private:
  bool ReadEnumIndex(std::string_view field, int& index,
                     std::initializer_list<std::string_view> names);
  BuildContext& ctx_;
  const nlohmann::json& fields_;
  std::string where_;
  std::string current_;
  std::set<std::string, std::less<>> read_;
};

/// Resolves a path inside the file being built ("" the file's root, "Body/Wheel" below it).
GameObject* ResolveContentPath(BuildContext& ctx, const std::string& path);
/// Loads a template file through the current library.
const Template* LoadTemplateForReader(ContentReader& reader, const std::string& path);

namespace content_detail {
// The cores of the field types below, in ContentReader.cpp: each checks the JSON value and
// fails through the reader with the reason.
int64_t ParseSigned(ContentReader& r, const nlohmann::json& v, int64_t min, int64_t max);
uint64_t ParseUnsigned(ContentReader& r, const nlohmann::json& v, uint64_t max);
double ParseNumber(ContentReader& r, const nlohmann::json& v, double max);
/// The size of an array value; fails when it is not an array.
size_t ArraySize(ContentReader& r, const nlohmann::json& v);
const nlohmann::json& ArrayElement(const nlohmann::json& v, size_t index);
/// The path of a reference: false when the value is null, fails when it is not a string.
bool ParsePath(ContentReader& r, const nlohmann::json& v, std::string& path);
}  // namespace content_detail

template <>
struct ContentValue<bool> {
  static void Parse(ContentReader& r, const nlohmann::json& v, bool& out);
};
template <class T>
struct ContentValue<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, T& out) {
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_unsigned_v<T>) {
      out = static_cast<T>(content_detail::ParseUnsigned(r, v, Limits::max()));
    } else {
      out = static_cast<T>(content_detail::ParseSigned(r, v, Limits::min(), Limits::max()));
    }
  }
};
template <class T>
struct ContentValue<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, T& out) {
    out = static_cast<T>(
        content_detail::ParseNumber(r, v, static_cast<double>(std::numeric_limits<T>::max())));
  }
};
template <>
struct ContentValue<std::string> {
  static void Parse(ContentReader& r, const nlohmann::json& v, std::string& out);
};
template <>
struct ContentValue<Vector2> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Vector2& out);
};
template <>
struct ContentValue<Vector3> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Vector3& out);
};
template <>
struct ContentValue<Vector4> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Vector4& out);
};
template <>
struct ContentValue<Vector2Int> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Vector2Int& out);
};
/// Rotations are written as Euler angles in degrees.
template <>
struct ContentValue<Quaternion> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Quaternion& out);
};
/// Colours are [r, g, b] or [r, g, b, a] in [0, 1], or "#RRGGBB" / "#RRGGBBAA".
template <>
struct ContentValue<Color> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Color& out);
};
/// Layer masks are a list of layer names, or the raw bits as an integer.
template <>
struct ContentValue<LayerMask> {
  static void Parse(ContentReader& r, const nlohmann::json& v, LayerMask& out);
};
template <class T>
struct ContentValue<std::vector<T>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, std::vector<T>& out) {
    size_t size = content_detail::ArraySize(r, v);
    out.clear();
    out.resize(size);
    for (size_t i = 0; i < size; ++i)
      ContentValue<T>::Parse(r, content_detail::ArrayElement(v, i), out[i]);
  }
};
/// A template file by content path; null leaves the reference empty.
template <>
struct ContentValue<TemplateRef> {
  static void Parse(ContentReader& r, const nlohmann::json& v, TemplateRef& out);
};

/// References by path inside the same file; null in JSON leaves the reference empty.
/// Ref<GameObject>, Ref<Transform> and Ref<AnyComponent> are resolved after the whole file is
/// built, so a reference may point forward.
template <class T>
struct ContentValue<Ref<T>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Ref<T>& out) {
    std::string path;
    if (!content_detail::ParsePath(r, v, path)) {
      out.Reset();
      return;
    }
    BuildContext* ctx = &r.Context();
    std::string where = r.Where();
    Ref<T>* target = &out;
    ctx->fixups.push_back([ctx, path, where, target] {
      GameObject* go = ResolveContentPath(*ctx, path);
      if (!go) throw ContentError(ctx->file, where, "no object at path \"" + path + "\"");
      if constexpr (std::is_same_v<T, GameObject>) {
        target->Reset(go);
      } else if constexpr (std::is_same_v<T, Transform>) {
        target->Reset(go->transform());
      } else {
        T* c = go->GetComponent<T>();
        if (!c) {
          throw ContentError(ctx->file, where,
                             "object \"" + path + "\" has no component of the referenced type");
        }
        target->Reset(c);
      }
    });
  }
};

}  // namespace scrap
