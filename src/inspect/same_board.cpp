// --same-board: every group of levels on one board, whatever their boxes,
// goals and player.
#include <string>
#include <vector>

#include "inspect/modes.h"
#include "inspect/near_modes.h"

namespace krovane::inspect {

int findSameBoard(const std::vector<std::string>& args) {
    near::NearSettings settings;
    settings.relation = near::NearRelation::SameBoard;
    return findNearDuplicates("--same-board", settings, args, 0);
}

}  // namespace krovane::inspect
