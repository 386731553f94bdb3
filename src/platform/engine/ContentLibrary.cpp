/*
 * Loads JSON content from below a root folder and keeps templates and data by path, so a file is
 * read once and later calls return the stored object. ReadJson checks the path and reads the text,
 * ParseJson runs it through JsonBuilder, and failures there leave as ContentError with the file
 * and, where known, the place. The Add calls put values into the same caches without a file. The
 * newest library is the current one until it is destroyed.
 */
#include "platform/engine/ContentLibrary.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/ContentError.h"

namespace scrap {

namespace {
ContentLibrary* g_current = nullptr;

// Deeper than any scene or table needs; a copy or comparison of a parsed value recurses once
// per level, so a file of brackets alone cannot exhaust the stack.
constexpr size_t kMaxJsonDepth = 256;

// Builds the parsed value itself, so an error knows the JSON path of the value being read.
class JsonBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit JsonBuilder(nlohmann::json& root) : root_(root) {}

  // Put returns the address of the stored value, which is never null, so these callbacks let the
  // parser go on.
  bool null() override { return Put(nullptr) != nullptr; }
  bool boolean(bool v) override { return Put(v) != nullptr; }
  bool number_integer(number_integer_t v) override { return Put(v) != nullptr; }
  bool number_unsigned(number_unsigned_t v) override { return Put(v) != nullptr; }
  bool number_float(number_float_t v, const string_t&) override { return Put(v) != nullptr; }
  bool string(string_t& v) override { return Put(std::move(v)) != nullptr; }
  bool binary(binary_t& v) override { return Put(nlohmann::json::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) override { return Open(nlohmann::json::object()); }
  bool start_array(std::size_t) override { return Open(nlohmann::json::array()); }
  bool key(string_t& k) override {
    Level& top = open_.back();
    top.key = k;
    top.hasKey = true;
    // A second value under one key would silently replace the first (a bad merge once dropped
    // half of a component's lists this way).
    if (top.node->contains(k)) {
      // npos tells ParseJson that there is no text offset to report; the JSON pointer alone says
      // where.
      position_ = std::string::npos;
      where_ = Pointer();
      reason_ = "the key \"" + k + "\" appears twice in this object";
      return false;
    }
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) override {
    position_ = position;
    where_ = Pointer();
    if (e.id == 406) {
      // The parser stands past the number; the editor looks for where it starts.
      position_ = position >= token.size() ? position - token.size() : 0;
      reason_ = "the number " + token + " is too large";
      return false;
    }
    position_ = position > 0 ? position - 1 : 0;  // the character the parser stopped on
    reason_ = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 5: " repeats what the
    // message says first.
    if (size_t end = reason_.find("] "); end != std::string::npos) reason_.erase(0, end + 2);
    // ParseJson puts its own line and column in front, so the library's copy is cut off here.
    if (reason_.rfind("parse error", 0) == 0) {
      if (size_t colon = reason_.find(": "); colon != std::string::npos)
        reason_.erase(0, colon + 2);
    }
    return false;
  }

  size_t Position() const { return position_; }
  const std::string& Where() const { return where_; }
  const std::string& Reason() const { return reason_; }

 private:
  // One open container. node points into the tree under root_; it stays valid because only the
  // innermost container grows, so the ones around it are not moved while it is open.
  struct Level {
    nlohmann::json* node;
    std::string key;
    bool hasKey = false;
  };

  // Stores a finished value where the parser stands; the stored value.
  nlohmann::json* Put(nlohmann::json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Level& top = open_.back();
    if (top.node->is_array()) {
      top.node->push_back(std::move(value));
      return &top.node->back();
    }
    // key() has set top.key and refused duplicates, so this adds a new member.
    return &((*top.node)[top.key] = std::move(value));
  }
  bool Open(nlohmann::json container) {
    // Checked before storing: 256 containers may be open at once, and the next one fails.
    if (open_.size() >= kMaxJsonDepth) {
      position_ = std::string::npos;
      where_ = Pointer();
      reason_ = "values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    // Stored in its parent first, then filled in place through the returned address, so closing a
    // container only has to pop the level.
    nlohmann::json* node = Put(std::move(container));
    open_.push_back({node, "", false});
    return true;
  }
  // The JSON pointer of the value being read.
  std::string Pointer() const {
    std::string path;
    for (size_t i = 0; i < open_.size(); ++i) {
      const Level& l = open_[i];
      bool innermost = i + 1 == open_.size();
      if (l.node->is_array()) {
        size_t n = l.node->size();
        // The value being read is not in the innermost array yet, so its index is the size; an
        // outer array already holds the open child as its last element. In {"a": [1, [2, x the
        // arrays have sizes 2 and 1, and the error at x gets /a/1/1.
        path += "/" + std::to_string(innermost ? n : n - 1);
      } else if (l.hasKey) {
        path += "/";
        // JSON Pointer escapes: the key a/b is written a~1b, so its slash doesn't read as another
        // level.
        for (char c : l.key) path += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
      }
    }
    return path;
  }

  nlohmann::json& root_;
  std::vector<Level> open_;
  size_t position_ = 0;
  std::string where_, reason_;
};

// "line L, column C: " of a byte offset in text.
std::string LineAndColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}
}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path root)
    : root_(std::move(root)), previous_(g_current) {
  g_current = this;
}

ContentLibrary::~ContentLibrary() {
  // previous_ is a plain pointer, so libraries must be destroyed in reverse order of creation.
  if (g_current == this) g_current = previous_;
}

ContentLibrary* ContentLibrary::Current() {
  return g_current;
}

nlohmann::json ContentLibrary::ParseJson(std::string_view text, const std::string& file) {
  nlohmann::json root;
  JsonBuilder builder(root);
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text, &builder);
  } catch (const nlohmann::json::exception& e) {
    // Errors the library throws, instead of reporting them through parse_error, become
    // ContentError as well.
    throw ContentError(file, builder.Where(), e.what());
  }
  if (!ok) {
    std::string at =
        builder.Position() == std::string::npos ? "" : LineAndColumn(text, builder.Position());
    throw ContentError(file, builder.Where(), at + builder.Reason());
  }
  return root;
}

nlohmann::json ContentLibrary::ReadJson(std::string_view path) {
  std::string rel(path);
  // Any two dots in a row are refused, even in a name such as a..b.json. A leading slash is
  // refused because joining an absolute path would replace root_.
  if (rel.find("..") != std::string::npos || (!rel.empty() && rel[0] == '/')) {
    throw ContentError(rel, "", "content paths stay inside the content folder");
  }
  if (std::any_of(rel.begin(), rel.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    throw ContentError(rel, "", "a content path holds no control characters");
  std::error_code ec;
  // With the error code, a failed lookup counts as a missing file instead of throwing a filesystem
  // error.
  if (rel.empty() || !std::filesystem::is_regular_file(root_ / rel, ec)) {
    throw ContentError(rel, "", "file not found in " + root_.string());
  }
  std::ifstream in(root_ / rel, std::ios::binary);
  if (!in) throw ContentError(rel, "", "cannot read the file in " + root_.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseJson(ss.str(), rel);
}

const Template& ContentLibrary::GetTemplate(std::string_view path) {
  auto it = templates_.find(path);
  if (it != templates_.end()) return *it->second;
  // ReadJson throws before anything is stored, so a failed path is not cached and the next call
  // reads the file again.
  nlohmann::json json = ReadJson(path);
  if (!json.is_object()) throw ContentError(std::string(path), "", "expected an object");
  auto t = std::make_unique<Template>(this, std::string(path), std::move(json));
  auto [pos, inserted] = templates_.emplace(std::string(path), std::move(t));
  return *pos->second;
}

const Template& ContentLibrary::AddTemplate(std::string path, nlohmann::json json) {
  // Built before the slot is touched: if the constructor throws, no null entry is left for
  // GetTemplate to dereference.
  auto t = std::make_unique<Template>(this, path, std::move(json));
  auto& slot = templates_[path];
  slot = std::move(t);
  return *slot;
}

const nlohmann::json& ContentLibrary::GetData(std::string_view path) {
  auto it = data_.find(path);
  if (it != data_.end()) return *it->second;
  auto [pos, inserted] =
      data_.emplace(std::string(path), std::make_unique<nlohmann::json>(ReadJson(path)));
  return *pos->second;
}

const nlohmann::json& ContentLibrary::AddData(std::string path, nlohmann::json json) {
  std::unique_ptr<nlohmann::json>& slot = data_[path];
  if (slot) {
    *slot = std::move(json);  // a reference handed out before reads the new value
  } else {
    slot = std::make_unique<nlohmann::json>(std::move(json));
  }
  return *slot;
}

void ContentLibrary::ValidateAll(Scene& scene) {
  std::vector<std::string> files;
  for (const char* folder : {"scenes", "templates", "generated/templates"}) {
    std::filesystem::path dir = root_ / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        // Relative to the root with forward slashes on every platform, the form GetTemplate takes
        // as path and cache key.
        files.push_back(std::filesystem::relative(entry.path(), root_).generic_string());
      }
    }
  }
  // Directory order is unspecified; sorting makes the files load in the same order on each run, so
  // the same bad file is reported first.
  std::sort(files.begin(), files.end());
  // An exception from a file ends the loop, so the files after it go unchecked. Templates loaded
  // here stay cached for later use.
  for (const std::string& f : files) GetTemplate(f).Validate(scene);
}

}  // namespace scrap
