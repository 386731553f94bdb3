// The garage's part of a data folder's settings.db, for end-to-end tests: what the saved game
// owns, and saves seeded through the garage's own drag gestures.
#pragma once

#include <map>
#include <string>

namespace scrap::test {

/// Item id → count owned by the saved game: the inventory counts plus every module of both
/// loadout arrays (the cabin core is stored by its slot only and is not an item).
std::map<int, int> SavedItems(const std::string& db);

/// Item id → count that a garage dump shows: the modules on the grid (main and side, without
/// the cabin core) plus the inventory entries.
std::map<int, int> DumpedItems(const std::string& dumpLine);

/// Starts the game on data (a fresh folder gets the first-run save) and drags the first engine
/// from the inventory onto the body block left of the cabin, as a player does; the save the
/// drop writes holds the engine on the car and no longer in the inventory.
void SeedEngineOnTheCar(const std::string& data);

}  // namespace scrap::test
