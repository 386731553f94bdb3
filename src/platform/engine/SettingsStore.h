// The persistent key-value settings store (settings.db in the data folder) and the static
// Settings facade the game reads and writes it through.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/Subsystem.h"

namespace scrap {

/// The three value types the store keeps; a key holds exactly one of them.
enum class SettingType { Int, Float, String };

/// Typed key-value pairs kept in memory and written to settings.db. Writes are visible to
/// reads at once. The changes of a frame are handed, at its end, to the store's writer thread,
/// which commits them as one transaction (changes handed over while it waits for the disk join
/// its next one), so no frame ever waits for a disk sync. Save() and shutdown wait for it.
class SettingsStore : public Subsystem {
 public:
  /// Opens (or creates) settings.db in dataFolder. A file SQLite cannot open or that fails its
  /// integrity check is moved aside as settings.db.corrupt-N and a fresh store starts. When the
  /// folder cannot be written the store runs in memory only. Every such case is logged.
  explicit SettingsStore(const std::filesystem::path& dataFolder);
  /// A store that lives in memory only and saves nothing.
  SettingsStore();
  ~SettingsStore() override;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// Flushes after every other subsystem, so their end-of-frame writes join the same save.
  int Order() const override { return 1000; }
  void OnEndFrame() override;
  void OnSceneShutdown() override;

  /// The value of key, or defaultValue when it is missing or holds another type.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  /// Stores value under key, replacing whatever the key held (of any type).
  void SetInt(std::string_view key, int32_t value);
  /// NaN is refused with a warning (the database cannot hold it); the key keeps its value.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  /// True when key holds a value of any type.
  bool HasKey(std::string_view key) const;
  /// The type key holds, if any.
  std::optional<SettingType> TypeOf(std::string_view key) const;
  /// Removes every key; saved with the next flush.
  void DeleteAll();

  /// Writes pending changes now and waits for the writer. True when everything is on disk;
  /// false for a memory-only store or a failed write (then the changes stay pending and are
  /// retried).
  bool Save();

  /// True when the store is backed by settings.db rather than memory alone.
  bool IsPersistent() const;
  /// Why a store opened on a data folder runs in memory only; empty when it is persistent or
  /// was made memory-only on purpose.
  const std::string& OpenProblem() const { return problem_; }
  /// True while some change has not reached the disk.
  bool HasPendingChanges() const;
  /// Transactions committed since the store opened (diagnostics and tests).
  int CommitCount() const;
  /// The database file, or empty for a memory-only store.
  const std::filesystem::path& Path() const { return path_; }

 private:
  struct Database;
  struct Writer;
  using Value = std::variant<int32_t, float, std::string>;
  template <class T>
  void Put(std::string_view key, T value);
  template <class T>
  const T* Find(std::string_view key) const;
  void OpenFile(const std::filesystem::path& dataFolder);
  /// Hands the pending changes to the writer; with wait, blocks until it is idle and answers
  /// whether everything is on disk.
  bool Flush(bool wait);
  void ReportWriterError();

  std::unique_ptr<Writer> writer_;
  std::filesystem::path path_;
  std::string problem_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  bool clearPending_ = false;
};

/// Static access to the settings store of the current scene. When the scene has none, a
/// memory-only store is installed (with a warning), so the game keeps running.
class Settings {
 public:
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static std::optional<SettingType> TypeOf(std::string_view key);
  static void DeleteAll();
  /// Writes pending changes now; true when they are on disk.
  static bool Save();
  /// The current scene's store (installed on first use), or null without a scene.
  static SettingsStore* Store();
};

}  // namespace scrap
