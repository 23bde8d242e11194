/*
 * Turns a verdict into the fixed word the page uses; a value outside the enum gives "new".
 */
#include "web/verdicts.h"

namespace krovane::web {

const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Copy:
            return "copy";
        case Verdict::Variant:
            return "variant";
        case Verdict::New:
            return "new";
        case Verdict::Invalid:
            return "invalid";
    }
    return "new";
}

}  // namespace krovane::web
