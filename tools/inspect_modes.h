// The modes of krovane-inspect, one file each: the listing, the drawings,
// a pair side by side, and the library's groups. Each takes the arguments
// after its option and returns the exit status.
#pragma once

#include <cstdint>
#include <string>

namespace krovane::inspect {

int listLevels(int count, char** paths);
int drawLevels(int count, char** paths);
// Exactly four arguments: FILE LEVEL FILE LEVEL.
int drawPair(char** args);
int auditGroups(int count, char** args);

// "PATH level N"
inline std::string levelName(const std::string& path, std::int64_t number) {
    return path + " level " + std::to_string(number);
}

}  // namespace krovane::inspect
