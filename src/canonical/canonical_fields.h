// A level's canonical form as a value: the fields that say which orientation
// was chosen, and the packed key. Levels, index entries and drawings all pass
// it around; computing it is canonical_form.h's business.
#pragma once

#include <cstdint>
#include <memory>

namespace krovane::canonical {

// A key that may be absent: a null pointer means "none", which differs from a
// present key of any length.
using KeyBuffer = std::unique_ptr<std::uint8_t[]>;

// A canonical form's fields besides its key bytes: the chosen orientation's
// size and the player's cell in it, which of the twelve orientations it is,
// and the key's length. Shared by the form a computation hands out and the form an
// index entry holds (index/entry_store.h), which differ only in who keeps
// the key bytes.
struct CanonicalFields {
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
    // Row * canonicalWidth + column in the chosen orientation.
    std::int32_t canonicalPlayerCell = 0;
    // 0-5 turns, plus 8 when mirrored.
    std::int32_t variantCode = 0;
    std::int32_t keyLength = 0;
};

// The canonical form of a level (computed by CanonicalWorkspace):
// the packed key of its chosen orientation with the fields above. Levels
// that are the same puzzle have equal keys and sizes.
struct CanonicalForm : CanonicalFields {
    KeyBuffer keyBytes;
};

}  // namespace krovane::canonical
