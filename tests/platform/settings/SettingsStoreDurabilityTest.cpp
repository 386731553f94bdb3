// The store under a killed process and under a slow disk: saves stay whole, and frames never
// wait for a disk sync.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "platform/Engine.h"
#include "platform/settings/TempFolder.h"

namespace scrap {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// A storage shim: every file the default VFS opens gets a sync that takes 20 ms, and each sync
// notes which thread asked for it.
class SlowSyncVfs {
 public:
  // Starts from a copy of the default VFS, so whatever is not replaced here keeps the default
  // functions. Registering it as the new default sends connections that name no VFS through it.
  SlowSyncVfs() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "slow-sync";
    // SQLite allocates this many bytes for each open file. The sum leaves room for the shim's own
    // part with the real file's state right behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.xOpen = &Open;
    vfs_.pAppData = this;
    instance_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  // Makes the former default the default again. Connections opened through the shim must be closed
  // by then, since their file methods reach back through instance_.
  ~SlowSyncVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
    instance_ = nullptr;
  }
  // SQLite holds the address of vfs_ and instance_ holds that of the object, so a copy would not
  // be the one in use.
  SlowSyncVfs(const SlowSyncVfs&) = delete;
  SlowSyncVfs& operator=(const SlowSyncVfs&) = delete;

  /// Syncs since the last Reset, asked for by the main thread and by any other.
  int MainThreadSyncs() const { return mainSyncs_; }
  int OtherThreadSyncs() const { return otherSyncs_; }
  void Reset() {
    mainSyncs_ = 0;
    otherSyncs_ = 0;
  }

 private:
  // The base has to come first: SQLite knows the file only as a sqlite3_file pointer, and Real
  // casts that pointer back to this struct.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out) {
    auto* self = static_cast<SlowSyncVfs*>(vfs->pAppData);
    auto* shim = reinterpret_cast<File*>(file);
    // The memory just past the shim's own fields, reserved by szOsFile in the constructor.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    int rc = self->base_->xOpen(self->base_, name, shim->real, flags, out);
    // SQLite calls xClose even after a failed open if pMethods is set. Passing on a null keeps it
    // from closing a real file that never opened.
    shim->base.pMethods = shim->real->pMethods ? &kMethods : nullptr;
    return rc;
  }
  static int Sync(sqlite3_file* f, int flags) {
    // A sync call receives just the file, with no pointer to the VFS, so the counters are reached
    // through the static instance_. That limits the shim to one instance at a time.
    if (std::this_thread::get_id() == instance_->mainThread_) {
      ++instance_->mainSyncs_;
    } else {
      ++instance_->otherSyncs_;
    }
    // 20 ms is longer than a frame of 1/60 s, so a sync on the frame's thread would be a visible
    // hitch. The real sync still follows, so the data is as durable as without the shim.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Real(f)->pMethods->xSync(Real(f), flags);
  }
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xRead(Real(f), b, n, o);
  }
  static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
  }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
  }
  static int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
  static int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
  static int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
  }
  static int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
  }
  static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    // The four Shm calls carry the shared memory that write-ahead logging uses, so they are
    // forwarded like ordinary file access.
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int remove) {
    return Real(f)->pMethods->xShmUnmap(Real(f), remove);
  }
  // No memory-mapped reads through the shim: every page goes through Read.
  static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
  }
  // Nothing to release, because Fetch never hands out a page. A null from Fetch makes SQLite fall
  // back to an ordinary read.
  static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

  // Version 3 tells SQLite that the shared memory and the fetch entries are present. The entries
  // are matched by position, so their order must follow sqlite3_io_methods.
  static constexpr sqlite3_io_methods kMethods = {3,
                                                  &Close,
                                                  &Read,
                                                  &Write,
                                                  &Truncate,
                                                  &Sync,
                                                  &FileSize,
                                                  &Lock,
                                                  &Unlock,
                                                  &CheckReservedLock,
                                                  &FileControl,
                                                  &SectorSize,
                                                  &DeviceCharacteristics,
                                                  &ShmMap,
                                                  &ShmLock,
                                                  &ShmBarrier,
                                                  &ShmUnmap,
                                                  &Fetch,
                                                  &Unfetch};

  static inline SlowSyncVfs* instance_ = nullptr;
  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  // The thread that builds the shim counts as the main one, so it must be built on the thread that
  // ticks the scene.
  std::thread::id mainThread_ = std::this_thread::get_id();
  // Atomic because syncs may be counted on another thread while the test reads or resets the
  // numbers.
  std::atomic<int> mainSyncs_{0};
  std::atomic<int> otherSyncs_{0};
};

class SettingsStoreDurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEchoToStderr(false); }
  void TearDown() override { Log::SetEchoToStderr(true); }
  TempFolder folder;
};

TEST_F(SettingsStoreDurabilityTest, FramesNeverWaitForASlowDiskSync) {
  // Created before any store, so their files open through it, and destroyed after the last of them
  // has closed.
  SlowSyncVfs disk;
  constexpr int kFrames = 60;
  {
    Scene scene;
    auto* store = scene.AddSubsystem<SettingsStore>(folder.Path());
    ASSERT_TRUE(store->IsPersistent());
    disk.Reset();  // opening the file may sync; frames may not
    // The loop does not wait between frames, so many of them pass while one 20 ms sync is still
    // running.
    for (int frame = 1; frame <= kFrames; ++frame) {
      // Money paid several times a frame, as kills pay it.
      for (int kill = 0; kill < 3; ++kill) Settings::SetInt("Money", frame * 3 + kill);
      Settings::SetString("LastFrame", std::to_string(frame));
      scene.Tick(1.0f / 60.0f);
    }
    // Read before Save is called, so the number speaks for the frames alone.
    EXPECT_EQ(disk.MainThreadSyncs(), 0);
    // Save returns once the pending changes are stored, which is why the counters can be checked
    // right after it.
    ASSERT_TRUE(store->Save());
    EXPECT_GT(disk.OtherThreadSyncs(), 0);
    // Frames that came while a sync was under way joined the next transaction.
    EXPECT_GE(store->CommitCount(), 1);
    EXPECT_LE(store->CommitCount(), kFrames);
    EXPECT_FALSE(store->HasPendingChanges());
  }
  // The first store is gone with its scene, so these values come from the file. The last payment
  // was 60 * 3 + 2 = 182.
  SettingsStore reopened(folder.Path());
  EXPECT_EQ(reopened.GetInt("Money"), kFrames * 3 + 2);
  EXPECT_EQ(reopened.GetString("LastFrame"), std::to_string(kFrames));
}

// The child writes frames forever: in each one, three keys that must agree, and now and then a
// Save() whose value it reports as on disk. It is killed at a random moment, usually mid-save.
[[noreturn]] void WriteUntilKilled(const fs::path& folder, int reportFd) {
  Log::SetEchoToStderr(false);
  Scene scene;
  scene.AddSubsystem<SettingsStore>(folder);
  // Goes on from what the last killed writer left, so Money keeps growing over the rounds and a
  // drop means a lost save.
  for (int32_t i = Settings::GetInt("Money") + 1;; ++i) {
    Settings::SetInt("Money", i);
    Settings::SetInt("MoneyCheck", -i);
    // The text can be worked out from Money alone: 100 gives three x and then "100". Its length
    // changes from frame to frame, so a mix of two saves does not go unnoticed.
    Settings::SetString("MoneyText",
                        std::string(static_cast<size_t>(i % 97), 'x') + std::to_string(i));
    scene.Tick(1.0f / 60.0f);
    if (i % 7 == 0 && Settings::Save()) {
      // Sent only after Save returned true. A write this small to a pipe goes through whole or not
      // at all, so the parent does not read half a number.
      if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
    }
  }
}

TEST_F(SettingsStoreDurabilityTest, AKilledWriterLeavesWholeSavesBehind) {
  // The fixed seed repeats the same delays of 2 to 40 ms in each run, though where a kill lands
  // still depends on scheduling.
  std::mt19937 random(23);
  std::uniform_int_distribution<int> delayUs(2000, 40000);
  int32_t lastSeen = 0;
  int torn = 0, lost = 0;
  constexpr int kKills = 40;
  // All rounds share one folder, so each writer also has to open the database as a killed one left
  // it.
  for (int round = 0; round < kKills; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      // Does not return: the child stays in its loop until it is killed, and so never runs the
      // parent's checks below.
      WriteUntilKilled(folder.Path(), fds[1]);
    }
    // The parent has to give up its own write end, or the read loop below would wait forever for
    // the end of the pipe.
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that ended with _exit(3) after a failed report shows up here, as it was not ended by
    // a signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;
    int32_t saved = 0, reported = 0;
    // What the child wrote stays in the pipe after its death. The last number read is the newest
    // save it was told had succeeded.
    while (read(fds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported)) {
      saved = reported;
    }
    close(fds[0]);

    LogCapture log;
    // Lives for one round only, so no open SQLite connection is carried over the next fork, which
    // SQLite does not allow.
    SettingsStore store(folder.Path());
    ASSERT_TRUE(store.IsPersistent()) << log.Text();
    ASSERT_FALSE(fs::exists(folder / "settings.db.corrupt-1")) << log.Text();
    // The three keys were set in the same frame and must come from the same commit: with Money at
    // 100, MoneyCheck has to be -100.
    int32_t money = store.GetInt("Money");
    std::string text = store.GetString("MoneyText");
    if (!store.HasKey("Money")) {
      // Killed before its first commit: nothing of it may show.
      if (store.HasKey("MoneyCheck") || store.HasKey("MoneyText")) ++torn;
    } else if (store.GetInt("MoneyCheck") != -money ||
               text != std::string(static_cast<size_t>(money % 97), 'x') + std::to_string(money)) {
      ++torn;
    }
    // Money may be ahead of the last report, as frames are saved without Save too, but never
    // behind it. When this round reported nothing, saved is 0 and lastSeen alone guards against a
    // step back.
    if (money < saved || money < lastSeen) ++lost;  // a reported save, or an older one, undone
    lastSeen = money;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(lost, 0);
  // Without this the test would also pass if no writer had ever lived long enough to commit.
  EXPECT_GT(lastSeen, 0);
}

}  // namespace
}  // namespace scrap
