// --reversed: every group of levels and their reverses, boxes turned into
// goals and goals into boxes.
#include <string>
#include <vector>

#include "inspect/modes.h"
#include "inspect/near_modes.h"

namespace krovane::inspect {

int findReversed(const std::vector<std::string>& args) {
    near::NearSettings settings;
    settings.relation = near::NearRelation::Reversed;
    return findNearDuplicates("--reversed", settings, args, 0);
}

}  // namespace krovane::inspect
