// The error a bad content file ends in: which file, where in it, and why.
#pragma once

#include <stdexcept>
#include <string>

namespace scrap {

/// Thrown while loading content; the runner reports it and exits before the first frame.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string where, std::string reason)
      : std::runtime_error(file + ": " + (where.empty() ? "" : where + ": ") + reason),
        file_(std::move(file)),
        where_(std::move(where)),
        reason_(std::move(reason)) {}
  const std::string& File() const { return file_; }
  const std::string& Where() const { return where_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string file_, where_, reason_;
};

}  // namespace scrap
