// The one diagnostic log: stderr, a file in the data folder, and sinks tests can listen on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace scrap {

enum class LogLevel { Info, Warning, Error };

/// Diagnostic log shared by engine and game.
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  /// Also append every line to this file (empty closes it).
  static void SetFile(const std::string& path);
  /// Stop or resume echoing to stderr (tests keep their output quiet).
  static void SetEchoToStderr(bool echo);
  /// Minimum level echoed to stderr; the file and sinks get every line.
  static void SetStderrLevel(LogLevel level);

  using Sink = std::function<void(LogLevel, std::string_view)>;
  /// Adds a listener; returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

/// Collects log lines for as long as it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::string& Text() const { return text_; }
  bool Contains(std::string_view s) const { return text_.find(s) != std::string::npos; }
  void Clear() { text_.clear(); }

 private:
  int id_;
  std::string text_;
};

}  // namespace scrap
