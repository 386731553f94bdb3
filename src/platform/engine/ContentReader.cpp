/*
 * Converts the JSON fields of one component into typed C++ values and reports a mistake with the
 * file and the path of the field. Each read goes through Take, which records the name so that
 * CheckAllRead can later reject the fields nobody asked for. The ContentValue parsers check kind
 * and range before they write, and fail through the reader, whose current_ names the field in
 * progress. Paths to objects are resolved separately, once the hierarchy has a root.
 */
#include "platform/engine/ContentReader.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/engine/ContentLibrary.h"
#include "platform/engine/JsonNumber.h"

namespace scrap {

// The context and the JSON object are kept by reference, so both must outlive the reader.
ContentReader::ContentReader(BuildContext& ctx, const nlohmann::json& fields, std::string where)
    : ctx_(ctx), fields_(fields), where_(std::move(where)), current_(where_) {}

const nlohmann::json* ContentReader::Take(std::string_view field) {
  auto it = fields_.find(field);
  if (it == fields_.end()) return nullptr;
  // Recorded before the value is parsed, and only for fields that exist.
  read_.emplace(field);
  return &*it;
}

bool ContentReader::Has(std::string_view field) const {
  return fields_.contains(field);
}

bool ContentReader::ReadEnumIndex(std::string_view field, int& index,
                                  std::initializer_list<std::string_view> names) {
  const nlohmann::json* v = Take(field);
  if (!v) return false;
  // Fail reports current_, so it must name this field while the value is checked and return to its
  // old value on each successful exit.
  std::string saved = current_;
  current_ = where_ + "/" + std::string(field);
  int i = 0;
  for (auto n : names) {
    if (v->is_string() && v->get<std::string>() == n) {
      index = i;
      current_ = saved;
      return true;
    }
    ++i;
  }
  // No name matched. A string leaves number at -1 and fails; an integer must be a valid position.
  // With the names "Off" and "On", both "On" and 1 give index 1, while 2 fails.
  int number = -1;
  if (v->is_number_integer() && FitNumber(*v, number) && number >= 0 &&
      static_cast<size_t>(number) < names.size()) {
    index = number;
  } else {
    Fail("expected one of the names of this enumeration or its number (0 to " +
         std::to_string(names.size() - 1) + ")");
  }
  current_ = saved;
  return true;
}

void ContentReader::Fail(const std::string& reason) const {
  throw ContentError(ctx_.file, current_, reason);
}

// Call this after the component has read its fields. It is what catches a misspelt optional field,
// which Read merely reports as absent.
void ContentReader::CheckAllRead() const {
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (!read_.count(it.key())) {
      throw ContentError(ctx_.file, where_ + "/" + it.key(), "unknown field \"" + it.key() + "\"");
    }
  }
}

// Null means that no root is set yet or that nothing lies at the path; the caller turns it into an
// error.
GameObject* ResolveContentPath(BuildContext& ctx, const std::string& path) {
  if (!ctx.root) return nullptr;
  if (path.empty() || path == ".") return ctx.root;
  Transform* t = ctx.root->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

const Template* LoadTemplateForReader(ContentReader& reader, const std::string& path) {
  ContentLibrary* lib =
      reader.Context().library ? reader.Context().library : ContentLibrary::Current();
  if (!lib) reader.Fail("no content library to load \"" + path + "\" from");
  try {
    return &lib->GetTemplate(path);
  } catch (const ContentError& e) {
    // Wraps the inner error, so the message names the field holding the reference as well as the
    // problem in the other file.
    reader.Fail("template \"" + path + "\": " + e.what());
  }
}

namespace content_detail {

int64_t ParseSigned(ContentReader& r, const nlohmann::json& v, int64_t min, int64_t max) {
  if (!v.is_number_integer()) r.Fail("expected an integer");
  bool fits = false;
  int64_t value = 0;
  // The library stores non-negative integers it parses as unsigned. Comparing before the cast
  // keeps a value above the int64_t range from passing as a negative one. This branch needs no
  // check against min as long as min is not positive.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    fits = u <= static_cast<uint64_t>(max);
    value = static_cast<int64_t>(u);
  } else {
    value = v.get<int64_t>();
    fits = value >= min && value <= max;
  }
  if (!fits)
    r.Fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
  return value;
}

uint64_t ParseUnsigned(ContentReader& r, const nlohmann::json& v, uint64_t max) {
  if (!v.is_number_integer()) r.Fail("expected an integer");
  bool fits = false;
  uint64_t value = 0;
  if (v.is_number_unsigned()) {
    value = v.get<uint64_t>();
    fits = value <= max;
  } else {
    auto i = v.get<int64_t>();
    // The sign is tested first, because -1 cast to uint64_t would become the largest value and
    // pass when max is that large.
    fits = i >= 0 && static_cast<uint64_t>(i) <= max;
    value = static_cast<uint64_t>(i);
  }
  if (!fits) r.Fail("expected an integer from 0 to " + std::to_string(max));
  return value;
}

double ParseNumber(ContentReader& r, const nlohmann::json& v, double max) {
  if (!v.is_number()) r.Fail("expected a number");
  auto d = v.get<double>();
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too.
  if (!(std::fabs(d) <= max)) r.Fail("the number is too large");
  return d;
}

size_t ArraySize(ContentReader& r, const nlohmann::json& v) {
  if (!v.is_array()) r.Fail("expected an array");
  return v.size();
}

const nlohmann::json& ArrayElement(const nlohmann::json& v, size_t index) {
  return v[index];
}

bool ParsePath(ContentReader& r, const nlohmann::json& v, std::string& path) {
  if (v.is_null()) return false;
  if (!v.is_string()) r.Fail("expected the path of an object in this file");
  path = v.get<std::string>();
  return true;
}

}  // namespace content_detail

void ContentValue<bool>::Parse(ContentReader& r, const nlohmann::json& v, bool& out) {
  if (!v.is_boolean()) r.Fail("expected true or false");
  out = v.get<bool>();
}

void ContentValue<std::string>::Parse(ContentReader& r, const nlohmann::json& v, std::string& out) {
  if (!v.is_string()) r.Fail("expected a string");
  out = v.get<std::string>();
}

namespace {
// Fills N consecutive floats starting at out. Callers pass the address of x, so the vector's
// members must lie next to each other in reading order. An element that fails leaves the earlier
// ones already written.
template <int N>
void ParseFloats(ContentReader& r, const nlohmann::json& v, float* out) {
  if (!v.is_array() || v.size() != N)
    r.Fail("expected an array of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) r.Fail("expected numbers");
    if (!FitNumber(v[static_cast<size_t>(i)], out[i])) r.Fail("a number is too large");
  }
}
}  // namespace

void ContentValue<Vector2>::Parse(ContentReader& r, const nlohmann::json& v, Vector2& out) {
  ParseFloats<2>(r, v, &out.x);
}

void ContentValue<Vector3>::Parse(ContentReader& r, const nlohmann::json& v, Vector3& out) {
  ParseFloats<3>(r, v, &out.x);
}

void ContentValue<Vector4>::Parse(ContentReader& r, const nlohmann::json& v, Vector4& out) {
  ParseFloats<4>(r, v, &out.x);
}

void ContentValue<Vector2Int>::Parse(ContentReader& r, const nlohmann::json& v, Vector2Int& out) {
  int x = 0, y = 0;
  if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
      !FitNumber(v[0], x) || !FitNumber(v[1], y)) {
    r.Fail("expected an array of 2 integers");
  }
  out = {x, y};
}

void ContentValue<Quaternion>::Parse(ContentReader& r, const nlohmann::json& v, Quaternion& out) {
  Vector3 e;
  ParseFloats<3>(r, v, &e.x);
  // The file holds three angles, not four quaternion components, so an array of four is refused.
  out = math::Euler(e);
}

void ContentValue<TemplateRef>::Parse(ContentReader& r, const nlohmann::json& v, TemplateRef& out) {
  if (v.is_null()) {
    out.target = nullptr;
    return;
  }
  if (!v.is_string()) r.Fail("expected the path of a template file");
  out.target = LoadTemplateForReader(r, v.get<std::string>());
}

namespace {
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void ContentValue<Color>::Parse(ContentReader& r, const nlohmann::json& v, Color& out) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
      r.Fail("expected \"#RRGGBB\" or \"#RRGGBBAA\"");
    float c[4] = {0, 0, 0, 1};
    // Takes two digits per channel after the "#". "#FF8000" gives 255, 128 and 0, stored as 1,
    // about 0.502 and 0; with no fourth pair, alpha stays 1.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
      if (hi < 0 || lo < 0) r.Fail("bad hex digit in colour");
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) r.Fail("expected a colour [r, g, b, a]");
  // Three elements leave alpha at 1. The numbers are stored as given, without clamping to the 0 to
  // 1 range.
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number() || !FitNumber(v[i], c[i])) r.Fail("expected numbers in colour");
  }
  out = {c[0], c[1], c[2], c[3]};
}

void ContentValue<LayerMask>::Parse(ContentReader& r, const nlohmann::json& v, LayerMask& out) {
  if (v.is_number_integer()) {
    uint32_t bits = 0;
    if (!FitNumber(v, bits)) r.Fail("expected layer bits from 0 to 4294967295");
    out = LayerMask(bits);
    return;
  }
  if (!v.is_array()) r.Fail("expected a list of layer names");
  uint32_t mask = 0;
  for (auto& e : v) {
    // Stays -1 for an element that is neither an integer nor a string, or a number that does not
    // fit, so the range check below rejects those as well.
    int layer = -1;
    if (e.is_number_integer()) {
      if (!FitNumber(e, layer)) layer = -1;
    } else if (e.is_string()) {
      layer = Layers::NameToLayer(e.get<std::string>());
      if (layer < 0) r.Fail("unknown layer \"" + e.get<std::string>() + "\"");
    }
    if (layer < 0 || layer > 31) r.Fail("expected layer names or numbers 0-31");
    // The list [0, 3] gives 1 | 8 = 9, the same mask as the plain integer 9. Repeated layers
    // change nothing, and an empty list gives an empty mask.
    mask |= 1u << layer;
  }
  out = LayerMask(mask);
}

}  // namespace scrap
