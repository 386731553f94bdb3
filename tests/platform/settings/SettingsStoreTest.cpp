/*
 * Tests SettingsStore, a typed key-value store kept in an SQLite file named settings.db, and the
 * static Settings calls that reach it through a scene. The fixture gives each test a fresh folder.
 * Most tests write through one store, let it go out of scope so that it flushes and closes, then
 * check what a second store or a raw SQLite connection finds on disk. The rest cover what happens
 * when the file is damaged, locked or cannot be created. LogCapture has to exist before the call
 * whose message is checked.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/Engine.h"
#include "platform/settings/TempFolder.h"

namespace scrap {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

/// A raw connection to a database file, to look at it the way a second process would.
class RawDb {
 public:
  // sqlite3_open creates a missing file, so tests can also use this class to build a database
  // before a store opens it.
  explicit RawDb(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
  // Closing rolls back a transaction that is still open, which also gives up its locks.
  ~RawDb() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* err = nullptr;
    // SQLite allocates the message only on failure. It must be streamed before sqlite3_free, which
    // accepts null.
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "");
    sqlite3_free(err);
  }
  // Returns the first column of the first row as text, so counts compare as "100" and not 100. A
  // failed query, no row and a NULL value come back as an empty string.
  std::string Text(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0)) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    // The column text belongs to the statement, so it is copied into out before this call. A
    // statement left unfinalized would keep sqlite3_close from closing the connection.
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  // The echo switch is static and outlives the test, so TearDown has to turn it back on for the
  // tests that follow.
  void SetUp() override { Log::SetEchoToStderr(false); }
  void TearDown() override { Log::SetEchoToStderr(true); }
  std::unique_ptr<SettingsStore> Open() { return std::make_unique<SettingsStore>(folder.Path()); }
  // Stores local to a test body are destroyed before this member, so they close their files before
  // the folder is deleted.
  TempFolder folder;
};

TEST_F(SettingsStoreTest, TypedValuesSurviveReopen) {
  // This key would end the statement if it were pasted into SQL text; it survives only when
  // handled as data.
  const std::string trickyKey = "x'); DROP TABLE settings; --";
  // The explicit length keeps the bytes after the embedded NUL, where a plain C string would stop.
  const std::string binary("a\0b\"'\n\xe2\x82\xac", 8);
  {
    auto store = Open();
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("Money", 1234);
    store->SetInt("min", std::numeric_limits<int32_t>::min());
    store->SetInt("max", std::numeric_limits<int32_t>::max());
    store->SetFloat("Version", 0.25f);
    store->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    store->SetFloat("negzero", -0.0f);
    store->SetFloat("inf", std::numeric_limits<float>::infinity());
    store->SetString("ModulesInserted", "AQEAAAACAAAA");
    store->SetString("empty", "");
    store->SetString(trickyKey, binary);
    store->SetString("", "empty key");
    EXPECT_TRUE(store->Save());
    // Set after Save, so only the store's destructor can bring this value to disk.
    store->SetInt("unsavedButFlushedOnClose", 7);
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("Money"), 1234);
  EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store->GetFloat("Version"), 0.25f);
  EXPECT_EQ(store->GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  // -0.0f == 0.0f is true, so only the sign bit shows that the zero stayed negative. The default
  // of 1.0f would expose a missing key.
  EXPECT_TRUE(std::signbit(store->GetFloat("negzero", 1.0f)));
  EXPECT_EQ(store->GetFloat("inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(store->GetString("ModulesInserted"), "AQEAAAACAAAA");
  EXPECT_TRUE(store->HasKey("empty"));
  // The default differs from the stored value, which tells a stored empty string from a missing
  // key.
  EXPECT_EQ(store->GetString("empty", "default"), "");
  EXPECT_EQ(store->GetString(trickyKey), binary);
  EXPECT_EQ(store->GetString(""), "empty key");
  EXPECT_EQ(store->GetInt("unsavedButFlushedOnClose"), 7);
  RawDb raw(store->Path());
  // WAL mode is recorded in the database file, so a separate connection sees it too.
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.Text("SELECT type FROM settings WHERE key = 'Version'"), "float");
}

// Reads do not convert between types. Each default differs from what a conversion would give: "7"
// read as an int must give -1, not 7.
TEST_F(SettingsStoreTest, WrongTypeReadsAsMissing) {
  {
    auto store = Open();
    store->SetInt("i", 5);
    store->SetFloat("f", 1.5f);
    store->SetString("s", "7");
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetInt("missing", 42), 42);
    EXPECT_TRUE(store->HasKey("i"));
    EXPECT_EQ(store->TypeOf("f"), SettingType::Float);
    EXPECT_EQ(store->TypeOf("missing"), std::nullopt);
    store->SetString("i", "now text");  // a write replaces the type as well
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("i", -1), -1);
  EXPECT_EQ(store->GetString("i"), "now text");
  EXPECT_EQ(store->TypeOf("i"), SettingType::String);
}

TEST_F(SettingsStoreTest, ValuesThatDoNotMatchTheirTypeReadAsMissing) {
  {
    auto store = Open();
    store->SetInt("ok", 1);
  }
  {
    RawDb raw(folder / "settings.db");
    // SQLite accepts these rows although type and value disagree. 9999999999 fits its 64-bit
    // integers but is above the int32 maximum of 2147483647.
    raw.Exec(
        "INSERT INTO settings VALUES('textInt', 'int', 'abc'), ('huge', 'int', 9999999999), "
        "('blobString', 'string', x'00ff')");
  }
  LogCapture log;
  auto store = Open();
  EXPECT_TRUE(log.Contains("3 stored value(s) did not match their type"));
  EXPECT_FALSE(store->HasKey("textInt"));
  EXPECT_FALSE(store->HasKey("huge"));
  EXPECT_FALSE(store->HasKey("blobString"));
  EXPECT_EQ(store->GetInt("ok"), 1);
}

TEST_F(SettingsStoreTest, DeleteAllRemovesEveryKeyOnDisk) {
  {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetString("b", "x");
    // Puts both rows on disk first, so DeleteAll has to remove stored rows and not just drop
    // unsaved changes.
    ASSERT_TRUE(store->Save());
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("a"));
    store->SetFloat("Version", 0.25f);
    ASSERT_TRUE(store->Save());
  }
  auto store = Open();
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_EQ(store->GetFloat("Version"), 0.25f);
  RawDb raw(store->Path());
  EXPECT_EQ(raw.Text("SELECT count(*) FROM settings"), "1");
}

// Changes collect in memory until a tick or a Save flushes them. The 101 writes here touch 100
// keys, so they end as 100 rows in one commit.
TEST_F(SettingsStoreTest, AFrameOfChangesIsOneTransaction) {
  Scene scene;
  auto* store = scene.AddSubsystem<SettingsStore>(folder.Path());
  for (int i = 0; i < 100; ++i) Settings::SetInt("key" + std::to_string(i), i);
  Settings::SetString("key5", "changed twice in the frame");
  EXPECT_EQ(Settings::GetString("key5"), "changed twice in the frame");  // visible before flush
  EXPECT_EQ(store->CommitCount(), 0);
  scene.Tick(1.0f / 60.0f);
  ASSERT_TRUE(store->Save());  // waits for the writer; nothing new to commit
  EXPECT_EQ(store->CommitCount(), 1);
  EXPECT_FALSE(store->HasPendingChanges());
  {
    RawDb raw(store->Path());
    EXPECT_EQ(raw.Text("SELECT count(*) FROM settings"), "100");
    EXPECT_EQ(raw.Text("SELECT value FROM settings WHERE key = 'key5'"),
              "changed twice in the frame");
  }
  scene.Tick(1.0f / 60.0f);
  Settings::SetInt("key7", 7);  // the same value again is no change
  scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(store->CommitCount(), 1);
  Settings::SetInt("key7", 8);
  EXPECT_TRUE(Settings::Save());
  // Save has already committed key7, so this tick finds nothing to write and the count stays at 2.
  scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(store->CommitCount(), 2);
}

TEST_F(SettingsStoreTest, ACrashBeforeTheFlushKeepsTheLastSave) {
  auto store = Open();
  store->SetInt("Money", 100);
  store->SetInt("Level", 3);
  ASSERT_TRUE(store->Save());
  store->SetInt("Money", 999);
  store->SetInt("Stage", 2);
  // What a crash leaves on disk is the files as they stand while the store is still open.
  TempFolder crashed;
  // Committed rows may still be only in the WAL, so both files are copied. SQLite rebuilds the
  // shared-memory index from the WAL.
  for (const char* f : {"settings.db", "settings.db-wal"}) {
    if (fs::exists(folder / f)) fs::copy_file(folder / f, crashed / f);
  }
  SettingsStore after(crashed.Path());
  EXPECT_EQ(after.GetInt("Money"), 100);
  EXPECT_EQ(after.GetInt("Level"), 3);
  EXPECT_FALSE(after.HasKey("Stage"));
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheChangesAndRetries) {
  auto store = Open();
  store->SetInt("Money", 1);
  ASSERT_TRUE(store->Save());
  store->SetInt("Money", 2);
  {
    RawDb other(store->Path());
    // Takes the write lock from a second connection, so the store cannot commit until the ROLLBACK
    // below.
    other.Exec("BEGIN EXCLUSIVE");
    LogCapture log;
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(log.Contains("failed"));
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_EQ(store->GetInt("Money"), 2);
    other.Exec("ROLLBACK");
  }
  EXPECT_TRUE(store->Save());
  // Closes the store first, so the value read next comes from disk and not from this store's
  // memory.
  store.reset();
  EXPECT_EQ(Open()->GetInt("Money"), 2);
}

// A refused write leaves the earlier value in place and does not make the next Save fail.
TEST_F(SettingsStoreTest, NaNIsRefused) {
  auto store = Open();
  store->SetFloat("f", 2.0f);
  LogCapture log;
  store->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(log.Contains("NaN"));
  EXPECT_EQ(store->GetFloat("f"), 2.0f);
  EXPECT_TRUE(store->Save());
}

/// A damaged settings.db of each kind, built in folder.
struct DamagedFile {
  const char* name;
  // A plain function pointer is enough because the lambdas in kDamaged capture nothing.
  void (*make)(const TempFolder& folder);
};

// Writes about 80,000 bytes of values, enough to span many 4096-byte pages. The store closes on
// return, which brings the rows into settings.db itself for the caller to read.
void MakeDatabaseWithRows(const TempFolder& folder) {
  SettingsStore store(folder.Path());
  for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
}

const DamagedFile kDamaged[] = {
    {"garbage bytes",
     [](const TempFolder& f) { f.Write("settings.db", std::string(3000, '\x5a')); }},
    {"garbage with a stale WAL",
     [](const TempFolder& f) {
       f.Write("settings.db", "this is not a database, just some text that happens to be here");
       f.Write("settings.db-wal", "stale");
     }},
    {"a folder in its place", [](const TempFolder& f) { fs::create_directory(f / "settings.db"); }},
    {"a damaged page",
     [](const TempFolder& f) {
       MakeDatabaseWithRows(f);
       std::string bytes = f.Read("settings.db");
       ASSERT_GT(bytes.size(), 4096u * 6);
       // Overwrites bytes 12288 to 20479 and leaves the header intact, so the file still looks
       // like a database until those pages are read.
       for (size_t i = 4096 * 3; i < 4096 * 5; ++i) bytes[i] = static_cast<char>(i * 7);
       f.Write("settings.db", bytes);
     }},
    {"a table of another shape",
     [](const TempFolder& f) {
       RawDb raw(f / "settings.db");
       // A valid SQLite file whose settings table lacks the key and type columns.
       raw.Exec("CREATE TABLE settings(name TEXT, value)");
     }},
};

TEST_F(SettingsStoreTest, AnUnreadableFileIsMovedAsideAndAFreshStoreStarts) {
  for (const DamagedFile& d : kDamaged) {
    SCOPED_TRACE(d.name);
    TempFolder f;
    d.make(f);
    // Noted before the store opens, because the store moves the old WAL away and may create its
    // own.
    const bool hadWal = fs::exists(f / "settings.db-wal");
    LogCapture log;
    {
      SettingsStore store(f.Path());
      EXPECT_TRUE(log.Contains("moved it aside as settings.db.corrupt-1")) << log.Text();
      EXPECT_TRUE(store.IsPersistent());
      // key1 is among the rows of the damaged-page database, so this shows that nothing is carried
      // over from the old file.
      EXPECT_FALSE(store.HasKey("key1"));
      store.SetInt("fresh", 1);
    }
    EXPECT_TRUE(fs::exists(f / "settings.db.corrupt-1"));
    if (hadWal) {
      EXPECT_EQ(f.Read("settings.db.corrupt-1-wal"), "stale");
    }
    EXPECT_EQ(SettingsStore(f.Path()).GetInt("fresh"), 1);
  }
}

TEST_F(SettingsStoreTest, CorruptNumbersCountUpFromTheSmallestFree) {
  const std::string garbage(2048, '\x13');
  folder.Write("settings.db", garbage);
  // The returned pointer is discarded, so the store opens, moves the bad file and closes again
  // within this statement.
  Open();
  EXPECT_EQ(folder.Read("settings.db.corrupt-1"), garbage);
  folder.Write("settings.db", garbage + "2");
  Open();
  EXPECT_EQ(folder.Read("settings.db.corrupt-1"), garbage);
  EXPECT_EQ(folder.Read("settings.db.corrupt-2"), garbage + "2");
  // Leaves only corrupt-2, so the next bad file takes the free number 1 and not 3.
  fs::remove(folder / "settings.db.corrupt-1");
  folder.Write("settings.db", garbage + "3");
  LogCapture log;
  Open();
  // The trailing space keeps a longer number such as corrupt-10 from matching.
  EXPECT_TRUE(log.Contains("settings.db.corrupt-1 "));
  EXPECT_EQ(folder.Read("settings.db.corrupt-1"), garbage + "3");
}

// A lock is not damage: the store falls back to memory and must not rename a file that another
// program is using. This database is not in WAL mode, so the exclusive lock blocks readers as well
// as writers.
TEST_F(SettingsStoreTest, AFileLockedByAnotherProgramIsLeftAlone) {
  RawDb other(folder / "settings.db");
  other.Exec(
      "CREATE TABLE settings(key TEXT PRIMARY KEY, type TEXT NOT NULL, value NOT NULL);"
      "INSERT INTO settings VALUES('Money', 'int', 5);"
      "BEGIN EXCLUSIVE; INSERT INTO settings VALUES('Level', 'int', 2);");
  LogCapture log;
  {
    SettingsStore store(folder.Path());
    EXPECT_TRUE(log.Contains("cannot be opened")) << log.Text();
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("Money", 6);
  }
  other.Exec("COMMIT");
  EXPECT_FALSE(fs::exists(folder / "settings.db.corrupt-1"));
  // The store's 6 stayed in memory, so the other program's 5 is still there, next to the Level row
  // it committed.
  EXPECT_EQ(other.Text("SELECT value FROM settings WHERE key = 'Money'"), "5");
  EXPECT_EQ(other.Text("SELECT count(*) FROM settings"), "2");
}

TEST_F(SettingsStoreTest, AnUnwritableDataFolderRunsInMemory) {
  folder.Write("plainfile", "x");
  LogCapture log;
  // The parent is a plain file, so the folder cannot be created, whatever rights the test runs
  // with.
  SettingsStore store(folder / "plainfile" / "data");
  EXPECT_TRUE(log.Contains("cannot be written")) << log.Text();
  EXPECT_FALSE(store.IsPersistent());
  store.SetInt("Money", 5);
  EXPECT_EQ(store.GetInt("Money"), 5);
  EXPECT_FALSE(store.Save());
  // Without a file nothing waits to be written, so Save fails but no changes stay pending.
  EXPECT_FALSE(store.HasPendingChanges());
}

TEST_F(SettingsStoreTest, AMissingDataFolderIsCreated) {
  { SettingsStore(folder / "a" / "b").SetInt("x", 1); }
  // The temporary store above flushed when its statement ended, so this one reads x from disk.
  EXPECT_EQ(SettingsStore(folder / "a" / "b").GetInt("x"), 1);
}

TEST_F(SettingsStoreTest, TheFacadeUsesTheScenesStoreAndSavesAtShutdown) {
  {
    Scene scene;
    scene.AddSubsystem<SettingsStore>(folder.Path());
    Settings::SetInt("Money", 50);
    Settings::SetFloat("Version", 0.25f);
  }
  Scene scene;
  LogCapture log;
  Settings::SetInt("Money", 1);  // no store on this scene: a memory one is installed
  EXPECT_TRUE(log.Contains("no settings store"));
  EXPECT_EQ(Settings::GetInt("Money"), 1);
  EXPECT_FALSE(Settings::Save());
  // The 50 came from the first scene, whose end flushed it without a Save. The later 1 went to the
  // memory store and never reached this folder.
  auto store = Open();
  EXPECT_EQ(store->GetInt("Money"), 50);
  EXPECT_EQ(store->GetFloat("Version"), 0.25f);
}

}  // namespace
}  // namespace scrap
