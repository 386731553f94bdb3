#include "app/ScriptRunner.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "platform/Engine.h"

namespace scrap {

namespace {
constexpr const char* kBuiltins[] = {"wait", "frames", "key", "dump", "quit"};

bool ParseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(out);
}
bool ParseInt(const std::string& s, int64_t& out) {
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && *end == '\0';
}

// Checks a built-in command's arguments; "" when fine.
std::string CheckBuiltin(const std::string& name, const std::vector<std::string>& args) {
  if (name == "wait") {
    double d;
    if (args.size() != 1 || !ParseDouble(args[0], d) || d < 0) return "wait needs SECONDS (>= 0)";
  } else if (name == "frames") {
    int64_t n;
    if (args.size() != 1 || !ParseInt(args[0], n) || n < 0) return "frames needs a count N (>= 0)";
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
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot open the script";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path, error);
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
  if (c.name == "wait") {
    double d = 0;
    ParseDouble(c.args[0], d);
    return static_cast<int>(FramesForSeconds(d));
  }
  if (c.name == "frames") {
    int64_t n = 0;
    ParseInt(c.args[0], n);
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
