// Ids of the shipped item table (content/data), for tests that play with the real content.
#pragma once

inline constexpr int kBlock = 1, kWheel = 2, kEngine = 3, kBlock2 = 4, kWheel2 = 6, kEngine2 = 8,
                     kEngine3 = 9, kEngine4 = 10, kHover = 11, kMissile = 26, kBumper = 32,
                     kShield = 38, kBooster = 41;
