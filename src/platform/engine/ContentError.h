// The error a bad content file ends in: which file, where in it, and why.
#pragma once

#include <stdexcept>
#include <string>

namespace scrap {

/// Thrown while loading content; the runner reports it and exits before the first frame.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string where, std::string reason)
      : std::runtime_error(Printable(file + ": " + (where.empty() ? "" : where + ": ") + reason)),
        file_(std::move(file)),
        where_(std::move(where)),
        reason_(std::move(reason)) {}
  const std::string& File() const { return file_; }
  const std::string& Where() const { return where_; }
  const std::string& Reason() const { return reason_; }

  /// text with control characters written as \u00XX, so a path or value holding a NUL or an
  /// escape sequence still prints in full and reads as what the file says.
  static std::string Printable(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
      auto c = static_cast<unsigned char>(ch);
      if (c < 0x20 || c == 0x7f) {
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
      } else {
        out += ch;
      }
    }
    return out;
  }

 private:
  std::string file_, where_, reason_;
};

}  // namespace scrap
