// --draw: every level of the files the paths name drawn in its canonical
// orientation, in walk order, as a collection that reads back.
#include <string>
#include <vector>

#include "canonical/canonical_drawing.h"
#include "inspect/each_level.h"
#include "inspect/modes.h"
#include "support/text.h"

namespace krovane::inspect {

namespace {

void printDrawing(const std::string& path, const pipeline::PreparedLevel& prepared,
                  std::string& out) {
    const collection::Level& level = prepared.level();
    const std::string name = support::levelName(path, level.levelNumber);
    // The note about a level that cannot be drawn holds no ':' and does not
    // start with '#', so it reads back as no level and no key.
    const char* problem = level.tooLarge         ? "is too large"
                          : level.playerCell < 0 ? "has no player"
                          : !prepared.hasForm()  ? "has no player inside its walls"
                                                 : nullptr;
    if (problem != nullptr) {
        out += "(" + name + " " + problem + ")\n\n";
        return;
    }
    for (const std::string& row : canonical::drawCanonical(prepared.form(), prepared.cells()))
        out += row + "\n";
    out += "Title: " + name + "\n\n";
}

}  // namespace

int drawLevels(const std::vector<std::string>& args) {
    const std::string problem = pathsProblem(args);
    if (!problem.empty()) return usageError(problem);
    return forEachLevel(args, true, printDrawing);
}

}  // namespace krovane::inspect
