// --similar N: every pair of puzzles within N cells of each other.
#include <cstdint>
#include <string>
#include <vector>

#include "inspect/modes.h"
#include "inspect/near_modes.h"

namespace krovane::inspect {

namespace {

// The largest N.
constexpr std::int32_t MAX_DISTANCE = 16;

// N: a whole number from 0 to MAX_DISTANCE.
bool parseDistance(const std::string& text, std::int32_t& distance) {
    if (text.empty() || text.size() > 2) return false;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > MAX_DISTANCE) return false;
    distance = value;
    return true;
}

}  // namespace

int findSimilar(const std::vector<std::string>& args) {
    near::NearSettings settings;
    settings.relation = near::NearRelation::Similar;
    if (args.empty() || !parseDistance(args[0], settings.limit)) {
        return usageError("--similar needs a distance from 0 to " + std::to_string(MAX_DISTANCE));
    }
    return findNearDuplicates("--similar", settings, args, 1);
}

}  // namespace krovane::inspect
