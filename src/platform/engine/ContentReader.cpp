#include "platform/engine/ContentReader.h"

#include <cstdlib>

#include "platform/engine/ContentLibrary.h"

namespace scrap {

ContentReader::ContentReader(BuildContext& ctx, const nlohmann::json& fields, std::string where)
    : ctx_(ctx), fields_(fields), where_(std::move(where)), current_(where_) {}

const nlohmann::json* ContentReader::Take(std::string_view field) {
  auto it = fields_.find(field);
  if (it == fields_.end()) return nullptr;
  read_.emplace(field);
  return &*it;
}

void ContentReader::Fail(const std::string& reason) const {
  throw ContentError(ctx_.file, current_, reason);
}

void ContentReader::CheckAllRead() const {
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (!read_.count(it.key())) {
      throw ContentError(ctx_.file, where_ + "/" + it.key(), "unknown field \"" + it.key() + "\"");
    }
  }
}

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
    reader.Fail("template \"" + path + "\": " + e.what());
  }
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
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
      if (hi < 0 || lo < 0) r.Fail("bad hex digit in colour");
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) r.Fail("expected a colour [r, g, b, a]");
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
    int layer = -1;
    if (e.is_number_integer()) {
      if (!FitNumber(e, layer)) layer = -1;
    } else if (e.is_string()) {
      layer = Layers::NameToLayer(e.get<std::string>());
      if (layer < 0) r.Fail("unknown layer \"" + e.get<std::string>() + "\"");
    }
    if (layer < 0 || layer > 31) r.Fail("expected layer names or numbers 0-31");
    mask |= 1u << layer;
  }
  out = LayerMask(mask);
}

}  // namespace scrap
