// --similar N: every pair of puzzles within N cells of each other.
#include <string>
#include <vector>

#include "inspect/arguments.h"
#include "inspect/modes.h"
#include "inspect/near_modes.h"

namespace krovane::inspect {

int findSimilar(const std::vector<std::string>& args) {
    near::NearSettings settings;
    settings.relation = near::NearRelation::Similar;
    if (args.empty() || !parseDistance(args[0], settings.limit)) {
        return usageError("--similar needs a distance from 0 to " + std::to_string(MAX_DISTANCE));
    }
    return findNearDuplicates("--similar", settings, args, 1);
}

}  // namespace krovane::inspect
