// Runs a script of commands against the real game between frames: waits, key presses, state
// dumps, and whatever commands game modules registered.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace scrap {

class Scene;

/// A parsed script and the position in it.
class ScriptRunner {
 public:
  /// Reads and checks a script file; false with "file:line: reason" in error.
  bool LoadFile(const std::string& path, std::string& error);
  bool LoadText(const std::string& text, const std::string& name, std::string& error);

  /// Runs commands until one asks for frames to pass. Returns false when the run must end:
  /// on quit (error empty) or a failing command (error set).
  bool BeforeFrame(Scene& scene, std::ostream& out, std::string& error);
  bool Finished() const { return next_ >= commands_.size() && framesToWait_ == 0; }
  bool QuitRequested() const { return quit_; }

 private:
  struct Command {
    std::string name;
    std::vector<std::string> args;
    int line = 0;
  };
  int Execute(const Command& c, Scene& scene, std::ostream& out, std::string& error);

  std::string name_;
  std::vector<Command> commands_;
  size_t next_ = 0;
  int64_t framesToWait_ = 0;
  bool quit_ = false;
};

/// Frames a wait of this many seconds lasts at 60 frames per second.
int64_t FramesForSeconds(double seconds);

}  // namespace scrap
