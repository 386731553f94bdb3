/*
 * Keeps typed settings in a map in memory and saves changes to an SQLite file from a background
 * thread. Opening the store checks the file, loads all rows into the map and hands the connection
 * to the Writer. Setters change the map and mark keys as dirty; Flush copies the dirty values into
 * a batch at the end of a frame, on Save or at shutdown, and the last two also wait for the disk.
 * Write errors travel back to the calling side, which logs them. If the file cannot be used there
 * is no Writer and the store works from memory alone. The Settings functions forward to the store
 * of the current scene.
 */
#include "platform/engine/SettingsStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace scrap {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.db";
// The primary key is what lets the upsert's ON CONFLICT(key) work. An existing table is left as it
// is, whatever its columns.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
    "('int','float','string')), value NOT NULL)";
// The type is replaced together with the value, so a key can change from int to string.
constexpr const char* kUpsert =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
// Companions SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

/// What a failed open means for the file.
enum class OpenOutcome {
  Unreadable,   // not a database, corrupt, or not ours: move it aside
  Unavailable,  // busy, out of space, I/O trouble: leave the file alone
};

OpenOutcome Classify(int rc) {
  // The low byte is the primary result code; Check turns on extended codes, which add detail above
  // it. SQLITE_READONLY_DBMOVED, 1032, becomes 8, SQLITE_READONLY.
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    // OpenFile has tested the folder before it asks, so this and the next two codes are counted
    // against the file itself.
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:  // a table of another shape than ours
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
      return OpenOutcome::Unreadable;
    default:
      return OpenOutcome::Unavailable;
  }
}

// Compares representations, so 0.0f and -0.0f count as different and a change of sign is saved.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

/// The open connection and its prepared statements.
struct SettingsStore::Database {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* clear = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  std::string error;  // the reason of the last failure, for the log

  ~Database() { Close(); }

  void Close() {
    // Statements are finalized before their connection closes. Everything is set to null, so the
    // destructor can call this again after a failed Open without effect.
    for (sqlite3_stmt** s : {&upsert, &clear, &begin, &commit, &rollback}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  // Must run before Close and before further calls on the connection, because SQLite keeps just
  // the latest message. Returns rc so that callers can record and return in one step.
  int Fail(int rc) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return rc;
  }

  int Prepare(const char* sql, sqlite3_stmt** out) {
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    return rc == SQLITE_OK ? rc : Fail(rc);
  }

  /// Runs a statement without results; resets it for the next use.
  int Run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    // Drops the bound pointers into the batch, which SQLite did not copy and which end with the
    // batch.
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : Fail(rc);
  }

  /// Opens path, checks it and reads every row into values. Leaves the connection closed
  /// unless the result is SQLITE_OK.
  int Open(const fs::path& path, std::map<std::string, Value, std::less<>>& values) {
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Check(values);
    if (rc != SQLITE_OK) {
      // A text set by Check, such as the integrity report, is kept; this fills in the reason when
      // the open call itself failed.
      if (error.empty()) Fail(rc);
      // Closing would checkpoint and delete the WAL, which may hold the only copy of recent
      // saves; it moves aside with the file instead.
      if (db) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
      }
      Close();
      // Load may have read some rows before it failed, and a second Open must start from an empty
      // map.
      values.clear();
    }
    return rc;
  }

  int Check(std::map<std::string, Value, std::less<>>& values) {
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 200 ms for a lock held by another connection; after that the busy code leads to
    // Unavailable and the file stays where it is.
    sqlite3_busy_timeout(db, 200);
    // The first statement is where SQLite notices a file that is not a database.
    sqlite3_stmt* s = nullptr;
    int rc = Prepare("PRAGMA journal_mode=WAL", &s);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      const char* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (!mode || std::strcmp(mode, "wal") != 0) {
        Log::Warning(std::string("Settings: the file system refused the WAL journal; using ") +
                     (mode ? mode : "the default journal"));
      }
      rc = SQLITE_OK;
    } else if (rc != SQLITE_DONE) {
      Fail(rc);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) return rc;

    rc = Prepare("PRAGMA integrity_check", &s);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s);
    const char* first =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : nullptr;
    const bool intact = first && std::strcmp(first, "ok") == 0;
    if (!intact) {
      // A row other than "ok" is a finding about the file and becomes SQLITE_CORRUPT, which gets
      // the file moved aside. Without a row the step's own code is kept, so a busy database is not
      // mistaken for a damaged one.
      if (rc == SQLITE_ROW) {
        // One log line: the report's first finding, without its line breaks.
        std::string report = first ? first : "";
        for (char& c : report) c = c == '\n' ? ' ' : c;
        if (report.size() > 160) report.resize(160);
        error = "integrity check: " + report;
        rc = SQLITE_CORRUPT;
      } else {
        Fail(rc);
      }
    }
    // The text behind first belongs to the statement, so the report had to be copied before this.
    sqlite3_finalize(s);
    if (!intact) return rc;

    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    // Preparing every statement up front also proves the table has our shape.
    if ((rc = Prepare(kUpsert, &upsert)) != SQLITE_OK) return rc;
    if ((rc = Prepare("DELETE FROM settings", &clear)) != SQLITE_OK) return rc;
    // IMMEDIATE takes the write lock at the start, so a locked database fails here and not halfway
    // through a batch.
    if ((rc = Prepare("BEGIN IMMEDIATE", &begin)) != SQLITE_OK) return rc;
    if ((rc = Prepare("COMMIT", &commit)) != SQLITE_OK) return rc;
    if ((rc = Prepare("ROLLBACK", &rollback)) != SQLITE_OK) return rc;
    return Load(values);
  }

  int Load(std::map<std::string, Value, std::less<>>& values) {
    sqlite3_stmt* s = nullptr;
    int rc = Prepare("SELECT key, type, value FROM settings", &s);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      // The byte count is asked for after the text, so it describes that text, and a key with
      // embedded zero bytes keeps its full length. A NULL key reads as empty.
      std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      std::string_view type = t ? t : "";
      // Read before the value is fetched, since fetching in another type may convert it.
      int stored = sqlite3_column_type(s, 2);
      if (type == "int" && stored == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        // An integer outside the int32_t range, such as 2147483648, is not cut down; it falls
        // through and counts as skipped.
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
          values[std::move(key)] = static_cast<int32_t>(v);
          continue;
        }
      } else if (type == "float" && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
        // A number stored as an integer is accepted too, so 3 reads as 3.0f.
        values[std::move(key)] = static_cast<float>(sqlite3_column_double(s, 2));
        continue;
      } else if (type == "string" && stored == SQLITE_TEXT) {
        const char* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        values[std::move(key)] =
            std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        continue;
      }
      ++skipped;  // a value that does not fit its type reads as missing
    }
    sqlite3_finalize(s);
    // The loop ends on any code but a row; only SQLITE_DONE means that the whole table was read.
    if (rc != SQLITE_DONE) return Fail(rc);
    // Skipped rows stay in the file until their key is set again or everything is deleted.
    if (skipped > 0) {
      Log::Warning("Settings: " + std::to_string(skipped) +
                   " stored value(s) did not match their type and read as missing");
    }
    return SQLITE_OK;
  }
};

/// The thread that owns the connection after the store opened: frames hand it their changes
/// and never wait for the disk. A batch handed over while it commits joins the next
/// transaction; a failed batch is kept and retried with the next hand-over that asks for it.
struct SettingsStore::Writer {
  /// Changes on their way to the disk: a pending delete-all, then the keys' latest values.
  struct Batch {
    // Applied before the values, so values set after a delete-all survive it.
    bool clear = false;
    std::map<std::string, Value, std::less<>> values;
    bool Empty() const { return !clear && values.empty(); }
    /// Adds newer changes over these.
    void Absorb(Batch&& newer) {
      // A newer delete-all makes the older changes pointless: {a=1, b=2} followed by {clear, c=3}
      // leaves {clear, c=3}.
      if (newer.clear) {
        *this = std::move(newer);
        return;
      }
      // The newer value wins per key, and a clear already pending here stays: {clear, a=1} with
      // {a=5, b=2} becomes {clear, a=5, b=2}.
      for (auto& [key, value] : newer.values) values.insert_or_assign(key, std::move(value));
    }
  };

  explicit Writer(std::unique_ptr<Database> database) : db(std::move(database)) {
    thread = std::thread([this] { Run(); });
  }
  ~Writer() {
    {
      // Set under the mutex so that the thread cannot miss it between testing its condition and
      // going to sleep. The join then keeps the connection and the other members alive until Run
      // has returned.
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_one();
    thread.join();
  }

  /// Queues changes; retry also asks for another try of a batch that failed.
  void Hand(Batch&& batch, bool retry) {
    std::lock_guard<std::mutex> lock(mutex);
    queued.Absorb(std::move(batch));
    // New changes start a commit that also takes the held batch along. With nothing new, a held
    // batch is tried again only if retry is set.
    if (!queued.Empty() || (retry && !held.Empty())) {
      work = true;
      wake.notify_one();
    }
  }

  /// Blocks until nothing is queued or being written; true when nothing is left unwritten.
  bool WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex);
    // Waits for the attempt to end, not for success: after a failure the batch sits in held, both
    // flags are false and the result is false.
    idle.wait(lock, [this] { return !work && !busy; });
    return held.Empty() && queued.Empty();
  }

  bool Pending() const {
    std::lock_guard<std::mutex> lock(mutex);
    return work || busy || !held.Empty() || !queued.Empty();
  }

  int Commits() const {
    std::lock_guard<std::mutex> lock(mutex);
    return commits;
  }

  /// The reason of a failure not yet reported (the log belongs to the main thread).
  std::string TakeError() {
    std::lock_guard<std::mutex> lock(mutex);
    // Taking the text clears it, so a failure is reported once; a newer failure replaces one not
    // yet taken.
    return std::exchange(error, {});
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stop || work; });
      // Stop alone ends the loop. If work is also set, the batch is still committed first.
      if (!work) break;
      work = false;
      // The held batch is older, so the queued changes go on top of it. Both are taken under the
      // lock together with setting busy, so WaitIdle sees no gap in which neither flag is set.
      Batch batch = std::exchange(held, {});
      batch.Absorb(std::exchange(queued, {}));
      busy = true;
      // The lock is released during the commit, so Hand does not wait for the disk.
      lock.unlock();
      std::string why;
      bool ok = batch.Empty() || Commit(batch, why);
      lock.lock();
      busy = false;
      if (!ok) {
        // If Hand was called during the commit, work is set again and the merged batch is retried
        // at once; otherwise it waits in held.
        batch.Absorb(std::exchange(queued, {}));  // anything newer still wins
        held = std::move(batch);
        error = std::move(why);
      } else if (!batch.Empty()) {
        ++commits;
      }
      idle.notify_all();
    }
  }

  /// One transaction; on failure rolls back and says why.
  bool Commit(const Batch& batch, std::string& why) {
    Database& d = *db;
    int rc = d.Run(d.begin);
    if (rc == SQLITE_OK && batch.clear) rc = d.Run(d.clear);
    // Stops at the first row that fails, since one failure undoes the whole batch.
    for (auto it = batch.values.begin(); rc == SQLITE_OK && it != batch.values.end(); ++it) {
      const std::string& key = it->first;
      // SQLITE_STATIC makes SQLite use the memory in place; the batch outlives the step, and Run
      // clears the bindings afterwards.
      sqlite3_bind_text(d.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (const int32_t* i = std::get_if<int32_t>(&it->second)) {
        // The type names must match both the table's CHECK and the names Load compares with.
        sqlite3_bind_text(d.upsert, 2, "int", 3, SQLITE_STATIC);
        sqlite3_bind_int64(d.upsert, 3, *i);
      } else if (const float* f = std::get_if<float>(&it->second)) {
        sqlite3_bind_text(d.upsert, 2, "float", 5, SQLITE_STATIC);
        // A float converts to double exactly, so Load gets the same number back.
        sqlite3_bind_double(d.upsert, 3, static_cast<double>(*f));
      } else {
        const std::string& v = std::get<std::string>(it->second);
        sqlite3_bind_text(d.upsert, 2, "string", 6, SQLITE_STATIC);
        sqlite3_bind_text(d.upsert, 3, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
      }
      rc = d.Run(d.upsert);
    }
    if (rc == SQLITE_OK) rc = d.Run(d.commit);
    if (rc == SQLITE_OK) return true;
    // Copied before the rollback, which could replace the message with one of its own.
    why = d.error;
    // In autocommit mode no transaction is open, either because BEGIN failed or because SQLite has
    // already rolled back, and a ROLLBACK would itself be an error.
    if (!sqlite3_get_autocommit(d.db)) d.Run(d.rollback);
    return false;
  }

  // Used by the thread alone once it runs; the mutex guards the batches, flags, counter and error
  // text, not the connection.
  std::unique_ptr<Database> db;
  mutable std::mutex mutex;
  std::condition_variable wake, idle;
  Batch queued;  // handed over, not yet taken
  Batch held;    // failed, waiting for a retry
  // Set by Hand and cleared when Run takes the batch.
  bool work = false;
  // True while a batch is being written with the mutex released.
  bool busy = false;
  bool stop = false;
  int commits = 0;
  std::string error;
  std::thread thread;  // last: starts once the rest is built
};

// Leaves the store without a Writer, so values live in memory and nothing is saved.
SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const fs::path& dataFolder) {
  OpenFile(dataFolder);
}

SettingsStore::~SettingsStore() {
  // Waits, so changes made since the last frame end still get an attempt at the disk before the
  // Writer is destroyed.
  Flush(true);
}

namespace {

/// True when files can be created in folder (creating the folder if needed).
bool WritableFolder(const fs::path& folder, std::string& why) {
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);
  // An empty path stands for the current directory, which needs no creating.
  fs::path dir = folder.empty() ? fs::path(".") : folder;
  if (ec || !fs::is_directory(dir, ec)) {
    why = ec ? ec.message() : "not a folder";
    return false;
  }
  // Creating entries in a directory takes both write and search permission, and SQLite adds
  // companion files beside the database.
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    why = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  return true;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  // Looks at the link itself, so a dangling symbolic link counts as a name in use.
  return fs::exists(fs::symlink_status(p, ec));
}

fs::path WithSuffix(fs::path p, const std::string& suffix) {
  // Appends without a path separator: "settings.db" and "-wal" give "settings.db-wal".
  return p += suffix;
}

/// Moves path and its companions to the first free path.corrupt-N; returns that name.
std::optional<fs::path> MoveAside(const fs::path& path, std::string& why) {
  for (int n = 1; n < 100000; ++n) {
    fs::path aside = WithSuffix(path, ".corrupt-" + std::to_string(n));
    bool used = Exists(aside);
    // The number must be free for the companions as well, or a leftover WAL of an earlier move
    // would end up beside the wrong database.
    for (const char* c : kCompanions) used = used || Exists(WithSuffix(aside, c));
    if (used) continue;
    std::error_code ec;
    fs::rename(path, aside, ec);
    for (const char* c : kCompanions) {
      if (!ec && Exists(WithSuffix(path, c))) {
        // The companion takes the new base name, as in settings.db.corrupt-1-wal, which is where
        // SQLite looks for it when that file is opened.
        fs::rename(WithSuffix(path, c), WithSuffix(aside, c), ec);
      }
    }
    if (ec) {
      why = ec.message();
      return std::nullopt;
    }
    return aside;
  }
  why = "no free name";
  return std::nullopt;
}

}  // namespace

void SettingsStore::OpenFile(const fs::path& dataFolder) {
  fs::path path = dataFolder / kFileName;
  std::string why;
  // Returning after this leaves writer_ null, which the other methods take as the sign to work
  // from memory.
  auto inMemory = [this](std::string problem) {
    Log::Error("Settings: " + problem + "; settings stay in memory and are not saved");
    problem_ = std::move(problem);
  };
  if (!WritableFolder(dataFolder, why)) {
    inMemory("the data folder " + dataFolder.string() + " cannot be written (" + why + ")");
    return;
  }
  auto db = std::make_unique<Database>();
  int rc = db->Open(path, values_);
  // Open has already closed the connection, so the file can be renamed. A file that is merely
  // unavailable is not touched and is handled by the check further down.
  if (rc != SQLITE_OK && Classify(rc) == OpenOutcome::Unreadable) {
    std::string reason = db->error;
    std::optional<fs::path> aside = MoveAside(path, why);
    if (!aside) {
      inMemory(path.string() + " cannot be read (" + reason + ") nor moved aside (" + why + ")");
      return;
    }
    Log::Error("Settings: " + path.string() + " cannot be read (" + reason +
               "); moved it aside as " + aside->filename().string() + " and started a fresh store");
    // One fresh start is tried; if it fails too, the store falls back to memory and moves nothing
    // more.
    db = std::make_unique<Database>();
    rc = db->Open(path, values_);
  }
  if (rc != SQLITE_OK) {
    inMemory(path.string() + " cannot be opened (" + db->error + ")");
    return;
  }
  path_ = std::move(path);
  // From here the connection belongs to the writer thread and this class reaches it only through
  // Writer.
  writer_ = std::make_unique<Writer>(std::move(db));
}

bool SettingsStore::IsPersistent() const {
  return writer_ != nullptr;
}

bool SettingsStore::HasPendingChanges() const {
  // Covers changes still marked here as well as those queued, being written or held after a
  // failure.
  return clearPending_ || !dirty_.empty() || (writer_ && writer_->Pending());
}

int SettingsStore::CommitCount() const {
  return writer_ ? writer_->Commits() : 0;
}

void SettingsStore::OnEndFrame() {
  if (clearPending_ || !dirty_.empty()) {
    Flush(false);
  } else {
    // An idle frame does not retry a failed batch; that takes a new change or a Save.
    ReportWriterError();
  }
}

void SettingsStore::OnSceneShutdown() {
  Flush(true);
}

bool SettingsStore::Save() {
  return Flush(true);
}

bool SettingsStore::Flush(bool wait) {
  if (!writer_) {
    // Nothing to write to; the values stay in memory.
    dirty_.clear();
    clearPending_ = false;
    return false;
  }
  // The values are copied into the batch, so the writer thread never reads values_ and the map
  // needs no lock.
  Writer::Batch batch;
  batch.clear = clearPending_;
  for (const std::string& key : dirty_) {
    auto v = values_.find(key);
    if (v != values_.end()) batch.values.emplace(key, v->second);
  }
  dirty_.clear();
  clearPending_ = false;
  // A waiting flush also asks for another try of a failed batch, even when nothing is dirty.
  writer_->Hand(std::move(batch), wait);
  // Without waiting, true just means that the batch was handed over; with waiting it means that
  // nothing is left unwritten.
  bool written = !wait || writer_->WaitIdle();
  ReportWriterError();
  return written;
}

void SettingsStore::ReportWriterError() {
  if (!writer_) return;
  std::string reason = writer_->TakeError();
  if (reason.empty()) return;
  Log::Error("Settings: saving " + path_.string() + " failed (" + reason +
             "); the changes are kept and saved at the next attempt");
}

// Returns null for a missing key and for one of another type. With int 5 stored, GetFloat gives
// its default and not 5.0f.
template <class T>
const T* SettingsStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

// Stores the value and marks the key dirty if it is new, has changed value or has changed type.
template <class T>
void SettingsStore::Put(std::string_view key, T value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else if (const T* old = std::get_if<T>(&it->second)) {
    bool same;
    if constexpr (std::is_same_v<T, float>) {
      same = SameBits(*old, value);
    } else {
      same = *old == value;
    }
    if (same) return;  // rewriting a value is not a change
    it->second = std::move(value);
  } else {
    it->second = std::move(value);
  }
  // Keys are marked, not values, so ten changes to one key within a frame save its last value
  // once. Without a Writer nothing would use the marks.
  if (writer_ && dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const int32_t* v = Find<int32_t>(key);
  return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int32_t value) {
  Put(key, value);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
  // SQLite turns a bound NaN into NULL, which the value column's NOT NULL rejects, and that would
  // fail every other change in the same batch.
  if (std::isnan(value)) {
    Log::Warning("Settings: refused to store NaN under " + std::string(key));
    return;
  }
  Put(key, value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

bool SettingsStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::optional<SettingType> SettingsStore::TypeOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // Relies on SettingType listing its values in the same order as the alternatives of Value.
  return static_cast<SettingType>(it->second.index());
}

void SettingsStore::DeleteAll() {
  values_.clear();
  // Earlier marks are dropped because the delete covers them. Keys set later in the same frame are
  // marked anew and written after the delete, in one transaction.
  dirty_.clear();
  if (writer_) clearPending_ = true;
}

// The facade.

SettingsStore* Settings::Store() {
  Scene* scene = Scene::Current();
  // Null is returned only when there is no current scene; a scene without a store gets one in
  // memory.
  if (!scene) return nullptr;
  if (SettingsStore* s = scene->GetSubsystem<SettingsStore>()) return s;
  Log::Warning("Settings: the scene has no settings store; using one in memory that saves nothing");
  return scene->AddSubsystem<SettingsStore>();
}

namespace {
// Shared by the functions below: without a scene, getters return their default, setters do nothing
// and Save returns false.
SettingsStore* StoreOrComplain() {
  SettingsStore* s = Settings::Store();
  if (!s) Log::Error("Settings: used without a scene; the value is not kept");
  return s;
}
}  // namespace

int32_t Settings::GetInt(std::string_view key, int32_t defaultValue) {
  SettingsStore* s = StoreOrComplain();
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}
void Settings::SetInt(std::string_view key, int32_t value) {
  if (SettingsStore* s = StoreOrComplain()) s->SetInt(key, value);
}
float Settings::GetFloat(std::string_view key, float defaultValue) {
  SettingsStore* s = StoreOrComplain();
  return s ? s->GetFloat(key, defaultValue) : defaultValue;
}
void Settings::SetFloat(std::string_view key, float value) {
  if (SettingsStore* s = StoreOrComplain()) s->SetFloat(key, value);
}
std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
  SettingsStore* s = StoreOrComplain();
  return s ? s->GetString(key, defaultValue) : std::string(defaultValue);
}
void Settings::SetString(std::string_view key, std::string_view value) {
  if (SettingsStore* s = StoreOrComplain()) s->SetString(key, value);
}
bool Settings::HasKey(std::string_view key) {
  SettingsStore* s = StoreOrComplain();
  return s && s->HasKey(key);
}
std::optional<SettingType> Settings::TypeOf(std::string_view key) {
  SettingsStore* s = StoreOrComplain();
  return s ? s->TypeOf(key) : std::nullopt;
}
void Settings::DeleteAll() {
  if (SettingsStore* s = StoreOrComplain()) s->DeleteAll();
}
// Also false for a store that lives in memory, since Flush has no Writer to give the changes to.
bool Settings::Save() {
  SettingsStore* s = StoreOrComplain();
  return s && s->Save();
}

}  // namespace scrap
