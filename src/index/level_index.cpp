#include "index/level_index.h"

#include <algorithm>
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

void LevelIndex::appendPending(std::unique_ptr<IndexEntry> entry) {
    pending_.push_back(std::move(entry));
}

void LevelIndex::finishPending() {
    if (pending_.empty()) return;
    // Newest first among equals: the pending entries from last to first,
    // then the entries already held (older, and already in order); a stable
    // sort keeps that order within every run of equal entries.
    std::vector<IndexEntry*> order;
    order.reserve(pending_.size() + count());
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) order.push_back(it->get());
    for (std::uint32_t i = 0; i < count(); ++i) order.push_back(entryAt(i));
    std::stable_sort(order.begin(), order.end(), [](const IndexEntry* a, const IndexEntry* b) {
        return compareEntries(*a, *b) < 0;
    });
    // One record of spare room, since filling the last one would grow it.
    if (order.size() >= NO_POSITION - 1 || !reserve(static_cast<std::uint32_t>(order.size() + 1))) {
        // No room for them all: fall back to inserting what fits, one by one.
        for (auto& entry : pending_) insertEntry(std::move(entry));
        pending_.clear();
        return;
    }
    truncate(count());
    for (IndexEntry* entry : order) {
        void* record = makeRoom(count(), 1);
        std::memcpy(record, &entry, sizeof entry);
    }
    for (auto& entry : pending_) entry.release();  // now owned through the records
    pending_.clear();
    pending_.shrink_to_fit();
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
