// What the built-in player does with the ability buttons on the road, from what the screen
// shows: the zombies in view ahead of the car and how the car moves.
#pragma once

#include <cstddef>

namespace scrap {

class UiTestDriver;

/// A player's thumbs during a drive: holds the turret's button down while zombies are in view
/// ahead (it fires only while held) and lets go when none are or its load is spent; taps the
/// blaster, missile and gun buttons when zombies are in view; raises the shield when zombies
/// are close; fires the boost when zombies are close ahead or the car is held up. A button is
/// pressed only when it shows ready (not dark, not cooling).
class AutoplayRoad {
 public:
  /// One decision; returns the presses it made (a hold counts once, when it starts).
  int Play(UiTestDriver& finger, double now);
  /// The drive is over: the held button is let go.
  void End(UiTestDriver& finger);

 private:
  struct Seen {
    bool inView = false;  // a live zombie on screen ahead of the car
    bool close = false;   // one within reach of the car's front
    bool crawling = false;
  };
  static Seen Look(double now, double& slowSince);

  bool holding_ = false;
  size_t lastTapped_ = 0;
  double nextTapAt_ = 0;
  double slowSince_ = -1;
};

}  // namespace scrap
