// Reading and writing a data folder's settings.db between runs of the executable, and the JSON
// lines a run printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace scrap::test {

/// The stored text of key ("" when missing or the file does not open).
std::string ReadSetting(const std::string& db, const std::string& key);
/// The stored int array of key, decoded as the game decodes it (empty when missing).
std::vector<int32_t> ReadIntArray(const std::string& db, const std::string& key);
/// Replaces the stored text of an existing key; a gtest failure when that does not work.
void WriteSetting(const std::string& db, const std::string& key, const std::string& value);
/// Stores an int under key, whether or not the key exists; a gtest failure when that does not
/// work.
void StoreInt(const std::string& db, const std::string& key, int value);
/// Every output line that starts with '{', parsed.
std::vector<nlohmann::json> JsonLines(const std::string& out);
/// What the zombies killed so far paid, from an autoplay run's stage-end lines (a running
/// total: the largest one).
int ZombieMoney(const std::vector<nlohmann::json>& ends);

}  // namespace scrap::test
