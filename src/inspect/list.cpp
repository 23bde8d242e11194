// The listing, krovane-inspect's mode without an option: one line per level
// of the files the paths name, in walk order, with the fields of its
// canonical form.
#include <string>
#include <vector>

#include "inspect/each_level.h"
#include "inspect/modes.h"
#include "support/text.h"

namespace krovane::inspect {

namespace {

void printListing(const std::string& path, const pipeline::PreparedLevel& prepared,
                  std::string& out) {
    const collection::Level& level = prepared.level();
    support::appendFormat(
        out, "%s %lld %lld %lld", path.c_str(), static_cast<long long>(level.levelNumber),
        static_cast<long long>(level.firstLine), static_cast<long long>(level.lastLine));
    if (level.tooLarge) {
        out += " too-large\n";
        return;
    }
    support::appendFormat(out, " %d %d %d", level.playerCell, level.width, level.height);
    if (level.playerCell < 0) {
        out += "\n";
        return;
    }
    // A level without a form prints zeros and no key, as it always has.
    const canonical::CanonicalForm& form = prepared.form();
    support::appendFormat(out, " %d %d %d %d ", form.canonicalWidth, form.canonicalHeight,
                          form.canonicalPlayerCell, form.variantCode);
    for (std::int32_t b = 0; b < form.keyLength; ++b)
        support::appendFormat(out, "%02x", form.keyBytes[b]);
    out += "\n";
}

}  // namespace

int listLevels(const std::vector<std::string>& args) {
    const std::string problem = pathsProblem(args);
    if (!problem.empty()) return usageError(problem);
    return forEachLevel(args, false, printListing);
}

}  // namespace krovane::inspect
