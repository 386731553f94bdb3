// The layout of the saved game in the settings store: its version, the first-run defaults, the
// order in which managers load, and the save.
#pragma once

namespace scrap {

/// Static: owns no state, only the order of things.
class SaveManager {
 public:
  /// Layout version of the saved state; any other stored value wipes the store.
  static constexpr float Version = 0.25f;

  /// Migrates the store, writes first-run defaults and loads every manager. Called once,
  /// before the registry's first frame.
  static void LoadData();
  /// Writes the saved state of every manager.
  static void SaveData();
  /// Stores that the tutorial has been completed.
  static void TutorialCompleted();
};

}  // namespace scrap
