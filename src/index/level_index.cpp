#include "index/level_index.h"

#include <cstring>

namespace krovane {

namespace {

IndexEntry* loadEntry(const void* p) {
    IndexEntry* entry;
    std::memcpy(&entry, p, sizeof entry);
    return entry;
}

}  // namespace

std::int32_t compareEntries(const IndexEntry& a, const IndexEntry& b) {
    if (a.keyLength != b.keyLength) return a.keyLength < b.keyLength ? -1 : 1;
    if (a.canonicalWidth != b.canonicalWidth) return a.canonicalWidth < b.canonicalWidth ? -1 : 1;
    if (a.canonicalHeight != b.canonicalHeight) {
        return a.canonicalHeight < b.canonicalHeight ? -1 : 1;
    }
    if (a.keyLength <= 0) return 0;
    int order =
        std::memcmp(a.keyBytes.get(), b.keyBytes.get(), static_cast<std::size_t>(a.keyLength));
    return (order > 0) - (order < 0);
}

LevelIndex::~LevelIndex() {
    for (std::uint32_t position = count(); position-- > 0;) delete entryAt(position);
}

std::int32_t LevelIndex::compareKey(const void* key, const void* record) const {
    return compareEntries(*loadEntry(key), *loadEntry(record));
}

void LevelIndex::insertEntry(std::unique_ptr<IndexEntry> entry) {
    IndexEntry* raw = entry.get();
    if (insert(&raw, nullptr, false) != nullptr) entry.release();
}

IndexEntry* LevelIndex::findEntry(const IndexEntry& probe, std::uint32_t* position) const {
    const IndexEntry* key = &probe;
    void* record = find(&key, position, 0, 0, NO_POSITION);
    return record == nullptr ? nullptr : loadEntry(record);
}

IndexEntry* LevelIndex::entryAt(std::uint32_t position) const {
    void* record = itemAt(position);
    return record == nullptr ? nullptr : loadEntry(record);
}

}  // namespace krovane
