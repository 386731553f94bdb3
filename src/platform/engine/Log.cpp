/*
 * Sends each diagnostic line to stderr, an optional file and the registered sinks. The level
 * helpers go through Log::Write, which reads one process-wide LogState. LogCapture builds on the
 * same sinks: it registers one for its lifetime and gathers the lines as text.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace scrap {

namespace {
struct LogState {
  FILE* file = nullptr;
  bool echo = true;
  LogLevel stderrLevel = LogLevel::Info;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  ~LogState() {
    if (file) fclose(file);
  }
};
// Built on first use, so code that logs during static initialisation finds it ready.
LogState& Logger() {
  static LogState s;
  return s;
}
const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
    default:
      return "";
  }
}
}  // namespace

void Log::Info(std::string_view m) {
  Write(LogLevel::Info, m);
}
void Log::Warning(std::string_view m) {
  Write(LogLevel::Warning, m);
}
void Log::Error(std::string_view m) {
  Write(LogLevel::Error, m);
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = Logger();
  const int len = static_cast<int>(message.size());
  if (s.echo && level >= s.stderrLevel) {
    // A string_view need not end in a null, so its length is passed as the precision.
    fprintf(stderr, "%s%.*s\n", Prefix(level), len, message.data());
  }
  if (s.file) {
    fprintf(s.file, "%s%.*s\n", Prefix(level), len, message.data());
    // Flushed per line, so what was logged before a crash has left the process.
    fflush(s.file);
  }
  for (auto& [id, sink] : s.sinks) sink(level, message);
}

void Log::SetFile(const std::string& path) {
  LogState& s = Logger();
  if (s.file) fclose(s.file);
  s.file = path.empty() ? nullptr : fopen(path.c_str(), "a");
}

void Log::SetEchoToStderr(bool echo) {
  Logger().echo = echo;
}
void Log::SetStderrLevel(LogLevel level) {
  Logger().stderrLevel = level;
}

int Log::AddSink(Sink sink) {
  LogState& s = Logger();
  s.sinks.emplace_back(s.nextId, std::move(sink));
  // Ids count up from 1 and are not reused, so an old id cannot remove a newer sink.
  return s.nextId++;
}

void Log::RemoveSink(int id) {
  auto& sinks = Logger().sinks;
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->first == id) {
      sinks.erase(it);
      return;
    }
  }
}

LogCapture::LogCapture()
    : id_(Log::AddSink([this](LogLevel level, std::string_view m) {
        text_ += Prefix(level);
        text_ += m;
        text_ += '\n';
      })) {}

LogCapture::~LogCapture() {
  Log::RemoveSink(id_);
}

}  // namespace scrap
