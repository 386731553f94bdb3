/*
 * Turns the command line into an Options value, one argument at a time from left to right. Each
 * option branch either sets a flag or takes the following argument as its value, checks it and
 * stores it, so a repeated option keeps its last value. The first problem ends the parse with
 * false and a message that quotes the refused text. Fields set before that point stay set, so the
 * options are meant for use only after a true result.
 */
#include "app/Options.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "app/CountArgs.h"

namespace scrap {

namespace {
// Stage counts are parsed as int64_t but stored as int; this upper bound is what makes the cast in
// the --stages branch lossless.
constexpr int64_t kMaxStages = std::numeric_limits<int>::max();

// Succeeds only when from_chars consumes the whole text, so "12x", " 12" and "+12" are refused, as
// is a number too large for T. For an unsigned T a leading minus is refused too.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

// The defaults quoted here (540x960, ready) are plain text that repeats the initial values in
// Options; change both together.
std::string UsageText() {
  return "usage: scrapline [options]\n"
         "\n"
         "  --help             show this text and exit\n"
         "  --version          print the version and exit\n"
         "  --headless         run without a window or GL context, frames of exactly 1/60 s\n"
         "  --frames N         stop after N frames\n"
         "  --seconds S        stop after S simulated seconds (S x 60 frames)\n"
         "  --seed N           seed the game's random numbers so a run replays exactly\n"
         "  --data-dir DIR     folder for settings.db, analytics.jsonl and the log\n"
         "                     (default: the per-user folder of the platform)\n"
         "  --content DIR      content folder (default: beside the executable, else the source "
         "tree)\n"
         "  --script FILE      run the commands of FILE against the game (see README)\n"
         "  --scene NAME       play content/scenes/NAME.json instead of the game (dev scenes)\n"
         "  --size WxH         window (or offscreen) size in pixels, default 540x960\n"
         "  --screenshot FILE  write the last frame as a PNG when the run ends\n"
         "  --record-audio FILE  write what the mixer produced as a WAV (headless too)\n"
         "  --autoplay         a built-in player presses start and restart; one JSON line per "
         "stage end\n"
         "  --stages N         with --autoplay, stop after N stage ends\n"
         "  --no-upgrades      with --autoplay, buy no upgrade beyond the tutorial's lesson\n"
         "  --ads MODE         local advertisements: ready (default), unready (none is ready)\n"
         "                     or fail (reported ready, every show fails)\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Advances i past the value so the loop does not read it as an option. The next argument is
    // taken whatever it looks like, even when it starts with dashes.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // Declared inside the loop, so it is empty again for every argument and stays empty for
    // options that take no value.
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--frames") {
      int64_t n = 0;
      if (!value(v)) return false;
      if (!ParseWholeCount(v, 0, kMaxFrameCount, n)) {
        error = "--frames needs a whole number of frames " + RangeText(0, kMaxFrameCount) +
                ", not \"" + std::string(v) + "\"";
        return false;
      }
      o.frames = n;
    } else if (arg == "--seconds") {
      double d = 0;
      if (!value(v)) return false;
      // The bound is 2147483647 / 60 = 35791394 seconds; times 60 that is 2147483640 frames, which
      // still fits an int32_t frame count.
      if (!ParseDecimal(v, 0, static_cast<double>(kMaxSeconds), d)) {
        error = "--seconds needs a number of seconds " + RangeText(0, kMaxSeconds) + ", not \"" +
                std::string(v) + "\"";
        return false;
      }
      o.seconds = d;
    } else if (arg == "--seed") {
      uint64_t n = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, n)) {
        error = "--seed needs a whole non-negative number, not \"" + std::string(v) + "\"";
        return false;
      }
      o.seed = n;
    } else if (arg == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (arg == "--content") {
      if (!value(v)) return false;
      o.contentDir = v;
    } else if (arg == "--script") {
      if (!value(v)) return false;
      o.scriptFile = v;
    } else if (arg == "--scene") {
      if (!value(v)) return false;
      // Neither a slash nor a dot is in the set, so "a/b" and "intro.json" are refused and the
      // value stays a bare name. Empty text has no bad character to find, hence the separate test.
      if (v.empty() || v.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789_-") != std::string_view::npos) {
        error =
            "--scene needs a scene name (letters, digits, _ and -), not \"" + std::string(v) + "\"";
        return false;
      }
      o.scene = v;
    } else if (arg == "--size") {
      if (!value(v)) return false;
      size_t x = v.find('x');
      int w = 0, h = 0;
      // The missing "x" must be tested first, because npos + 1 wraps to 0 and would parse the
      // whole text as the height. "540x960" splits into 540 and 960; "x960" fails on its empty
      // width and "1x2x3" on the leftover "2x3".
      if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) ||
          !ParseNumber(v.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size needs WIDTHxHEIGHT in pixels (16 to 8192), not \"" + std::string(v) + "\"";
        return false;
      }
      o.width = w;
      o.height = h;
      o.sizeGiven = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--no-upgrades") {
      o.noUpgrades = true;
    } else if (arg == "--stages") {
      int64_t n = 0;
      if (!value(v)) return false;
      // The lowest count is 1, unlike --frames and --seconds, which accept 0.
      if (!ParseWholeCount(v, 1, kMaxStages, n)) {
        error = "--stages needs a whole number of stages " + RangeText(1, kMaxStages) + ", not \"" +
                std::string(v) + "\"";
        return false;
      }
      o.stages = static_cast<int>(n);
    } else if (arg == "--ads") {
      if (!value(v)) return false;
      if (v != "ready" && v != "unready" && v != "fail") {
        error = "--ads needs ready, unready or fail, not \"" + std::string(v) + "\"";
        return false;
      }
      o.ads = v;
    } else if (arg == "--screenshot") {
      if (!value(v)) return false;
      o.screenshot = v;
    } else if (arg == "--record-audio") {
      if (!value(v)) return false;
      o.recordAudio = v;
    } else {
      error = "unknown option \"" + std::string(arg) + "\"";
      return false;
    }
    // Free-text values are checked for emptiness here in one place; the other options with a value
    // already refuse an empty one in their own checks. arg still names the option, although i has
    // moved on to its value.
    if (v.empty() && (arg == "--data-dir" || arg == "--content" || arg == "--script" ||
                      arg == "--screenshot" || arg == "--record-audio")) {
      error = std::string(arg) + " needs a non-empty value";
      return false;
    }
  }
  return true;
}

}  // namespace scrap
