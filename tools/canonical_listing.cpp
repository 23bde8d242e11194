// Prints the canonical form of every level of the files given, one line per
// level, so that authors can see why two levels do or do not count as the
// same puzzle:
//   PATH SLOT FIRSTLINE LASTLINE PLAYERCELL WIDTH HEIGHT CW CH CPC VARIANT KEYHEX
#include <cstdio>

#include "canonical/canonical_form.h"
#include "collection/collection_parser.h"

int main(int argc, char** argv) {
    using namespace krovane;
    CanonicalWorkspace workspace;
    for (int i = 1; i < argc; ++i) {
        Collection collection;
        collection.readCollection(argv[i]);
        for (std::int64_t slot = 1; slot <= collection.levelCount(); ++slot) {
            Level* level = collection.level(slot);
            if (level == nullptr) continue;
            std::printf("%s %lld %lld %lld", argv[i], static_cast<long long>(slot),
                        static_cast<long long>(level->firstLine),
                        static_cast<long long>(level->lastLine));
            if (level->tooLarge) {
                std::printf(" too-large\n");
                continue;
            }
            std::printf(" %d %d %d", level->playerCell, level->width, level->height);
            if (level->playerCell < 0) {
                std::printf("\n");
                continue;
            }
            // A level without a form prints zeros and no key, as it always has.
            const CanonicalForm form =
                workspace.computeCanonicalForm(*level).value_or(CanonicalForm{});
            std::printf(" %d %d %d %d ", form.canonicalWidth, form.canonicalHeight,
                        form.canonicalPlayerCell, form.variantCode);
            for (std::int32_t b = 0; b < form.keyLength; ++b) std::printf("%02x", form.keyBytes[b]);
            std::printf("\n");
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
