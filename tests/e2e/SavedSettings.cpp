/*
 * Opens the settings database afresh in each helper that touches it, so a read sees what the last
 * run of the executable left there. Reads give back text whatever type the row has, and the int
 * array is decoded from that text. The last two helpers work on a run's printed lines, without the
 * database.
 */
#include "SavedSettings.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "game/core/StoredPrefs.h"

namespace scrap::test {

std::string ReadSetting(const std::string& db, const std::string& key) {
  sqlite3* h = nullptr;
  std::string value;
  if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it still has to be closed.
    sqlite3_close(h);
    return value;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) {
    // A stored int comes back as its digits; an SQL NULL gives a null pointer, which must not
    // reach the string.
    if (const unsigned char* text = sqlite3_column_text(st, 0))
      value = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return value;
}

void WriteSetting(const std::string& db, const std::string& key, const std::string& value) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "UPDATE settings SET value = ?1 WHERE key = ?2", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, value.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  // An UPDATE that matches no row also ends in SQLITE_DONE, so only the change count shows a
  // missing key.
  EXPECT_EQ(sqlite3_changes(h), 1) << key << " is not in " << db;
  sqlite3_finalize(st);
  sqlite3_close(h);
}

void StoreInt(const std::string& db, const std::string& key, int value) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "INSERT OR REPLACE INTO settings(key, type, value) VALUES (?1, 'int', ?2)",
                     -1, &st, nullptr);
  sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, value);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(h);
}

std::vector<int32_t> ReadIntArray(const std::string& db, const std::string& key) {
  return StoredPrefs::DecodeIntArray(key, ReadSetting(db, key));
}

std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '{') lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// Lines with 10, 25 and 25 give 25, not 60; a line without the key counts as 0.
int ZombieMoney(const std::vector<nlohmann::json>& ends) {
  int paid = 0;
  for (const nlohmann::json& e : ends) paid = std::max(paid, e.value("zombieMoney", 0));
  return paid;
}

}  // namespace scrap::test
