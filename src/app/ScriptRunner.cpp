#include "app/ScriptRunner.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/CountArgs.h"
#include "platform/Engine.h"

namespace scrap {

namespace {
constexpr const char* kBuiltins[] = {"wait", "frames", "key", "dump", "quit"};
// A script is a page of commands typed or generated for a session; anything far larger is
// not a script (a device, a wrong file), and is refused before it fills memory.
constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr size_t kMaxLineBytes = 4096;

// ", not "X"" for a single refused argument, so the message shows what was read.
std::string Given(const std::vector<std::string>& args) {
  return args.size() == 1 ? ", not \"" + args[0] + "\"" : "";
}

// Checks a built-in command's arguments; "" when fine.
std::string CheckBuiltin(const std::string& name, const std::vector<std::string>& args) {
  if (name == "wait") {
    double d;
    if (args.size() != 1 || !ParseDecimal(args[0], 0, static_cast<double>(kMaxSeconds), d))
      return "wait needs SECONDS " + RangeText(0, kMaxSeconds) + Given(args);
  } else if (name == "frames") {
    int64_t n;
    if (args.size() != 1 || !ParseWholeCount(args[0], 0, kMaxFrameCount, n))
      return "frames needs a whole count N " + RangeText(0, kMaxFrameCount) + Given(args);
  } else if (name == "key") {
    if (args.size() != 1 || !KeyFromName(args[0])) return "key needs a key name such as Y or Space";
  } else if (name == "dump" || name == "quit") {
    if (!args.empty()) return name + " takes no arguments";
  }
  return "";
}
}  // namespace

int64_t FramesForSeconds(double seconds) {
  return static_cast<int64_t>(std::ceil(seconds * 60.0 - 1e-6));
}

bool ScriptRunner::LoadFile(const std::string& path, std::string& error) {
  // Only a regular file: a device such as /dev/zero never ends, a folder reads as nothing.
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = path + ": cannot open the script";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = path + ": a script is a regular text file, not a folder or device";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the script";
    return false;
  }
  // Read at most one byte past the cap: a file that grows while read is still bounded.
  std::string text(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) {
    error = path + ": cannot read the script";
    return false;
  }
  if (text.size() > kMaxScriptBytes) {
    error = path + ": the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
    return false;
  }
  return LoadText(text, path, error);
}

bool ScriptRunner::LoadText(const std::string& text, const std::string& name, std::string& error) {
  name_ = name;
  commands_.clear();
  next_ = 0;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.size() > kMaxLineBytes) {
      error = name + ":" + std::to_string(number) + ": the line is longer than " +
              std::to_string(kMaxLineBytes) + " characters";
      return false;
    }
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    Command c;
    c.line = number;
    if (!(words >> c.name)) continue;
    for (std::string w; words >> w;) c.args.push_back(w);
    bool builtin = false;
    for (const char* b : kBuiltins) builtin = builtin || c.name == b;
    if (builtin) {
      std::string problem = CheckBuiltin(c.name, c.args);
      if (!problem.empty()) {
        error = name + ":" + std::to_string(number) + ": " + problem;
        return false;
      }
    } else if (!ScriptHooks::HasCommand(c.name)) {
      error = name + ":" + std::to_string(number) + ": unknown command \"" + c.name + "\"";
      return false;
    }
    commands_.push_back(std::move(c));
  }
  return true;
}

int ScriptRunner::Execute(const Command& c, Scene& scene, std::ostream& out, std::string& error) {
  // Both counts were range-checked when the script was read, so they fit the frame counter.
  if (c.name == "wait") {
    double d = 0;
    ParseDecimal(c.args[0], 0, static_cast<double>(kMaxSeconds), d);
    return static_cast<int>(FramesForSeconds(d));
  }
  if (c.name == "frames") {
    int64_t n = 0;
    ParseWholeCount(c.args[0], 0, kMaxFrameCount, n);
    return static_cast<int>(n);
  }
  if (c.name == "key") {
    scene.GetInput().QueueKeyPress(*KeyFromName(c.args[0]));
    return 1;  // the press is seen by the next frame
  }
  if (c.name == "dump") {
    nlohmann::json j;
    j["frame"] = Time::FrameCount();
    j["time"] = Time::GameTimeExact();
    j["realTime"] = Time::RealTimeExact();
    j["timeScale"] = Time::TimeScale();
    j["fixedDeltaTime"] = Time::FixedDeltaTime();
    j["objects"] = scene.ObjectCount();
    ScriptHooks::CollectDump(j);
    out << j.dump() << std::endl;
    return 0;
  }
  if (c.name == "quit") {
    quit_ = true;
    return 0;
  }
  return ScriptHooks::RunCommand(c.name, c.args, error);
}

bool ScriptRunner::BeforeFrame(Scene& scene, std::ostream& out, std::string& error) {
  if (framesToWait_ > 0) {
    --framesToWait_;
    return true;
  }
  while (next_ < commands_.size()) {
    const Command& c = commands_[next_++];
    int frames = Execute(c, scene, out, error);
    if (frames < 0) {
      error = name_ + ":" + std::to_string(c.line) + ": " + error;
      return false;
    }
    if (quit_) return false;
    if (frames > 0) {
      framesToWait_ = frames - 1;  // this frame is the first of them
      return true;
    }
  }
  return true;
}

}  // namespace scrap
