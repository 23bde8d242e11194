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
    const CanonicalForm& x = a.form;
    const CanonicalForm& y = b.form;
    if (x.keyLength != y.keyLength) return x.keyLength < y.keyLength ? -1 : 1;
    if (x.canonicalWidth != y.canonicalWidth) return x.canonicalWidth < y.canonicalWidth ? -1 : 1;
    if (x.canonicalHeight != y.canonicalHeight) {
        return x.canonicalHeight < y.canonicalHeight ? -1 : 1;
    }
    if (x.keyLength <= 0) return 0;
    int order =
        std::memcmp(x.keyBytes.get(), y.keyBytes.get(), static_cast<std::size_t>(x.keyLength));
    return (order > 0) - (order < 0);
}

void LevelIndex::appendPending(std::unique_ptr<IndexEntry> entry) {
    pending_.push_back(std::move(entry));
}

namespace {

// One entry while the pending entries are sorted: the fields compareEntries
// looks at first, packed so that most comparisons never touch the entry.
struct SortItem {
    std::uint64_t head;       // key length, width and height
    std::uint64_t keyPrefix;  // the first 8 key bytes, big-endian, zero-padded
    IndexEntry* entry;
    std::uint64_t age;  // 0 for the newest entry

    static SortItem of(IndexEntry* entry, std::uint64_t age) {
        const CanonicalForm& form = entry->form;
        std::uint64_t prefix = 0;
        const std::int32_t n = std::min(form.keyLength, 8);
        for (std::int32_t i = 0; i < 8; ++i) {
            prefix = (prefix << 8) | (i < n ? form.keyBytes[static_cast<std::size_t>(i)] : 0u);
        }
        const auto field = [](std::int32_t v) { return static_cast<std::uint64_t>(v) & 0xFFFF; };
        return {static_cast<std::uint64_t>(form.keyLength) << 32 |
                    field(form.canonicalWidth) << 16 | field(form.canonicalHeight),
                prefix, entry, age};
    }

    // The packed head orders exactly like compareEntries only for sizes that
    // fit 16 bits, which the grid limits guarantee; otherwise compare fully.
    static bool fits(const IndexEntry& e) {
        const CanonicalForm& f = e.form;
        return f.keyLength >= 0 && f.canonicalWidth >= 0 && f.canonicalWidth <= 0xFFFF &&
               f.canonicalHeight >= 0 && f.canonicalHeight <= 0xFFFF;
    }
};

bool sortsBefore(const SortItem& a, const SortItem& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.keyPrefix != b.keyPrefix) return a.keyPrefix < b.keyPrefix;
    const std::int32_t order = a.entry->form.keyLength > 8 ? compareEntries(*a.entry, *b.entry) : 0;
    if (order != 0) return order < 0;
    return a.age < b.age;
}

}  // namespace

void LevelIndex::finishPending() {
    if (pending_.empty()) return;
    // Newest first among equals: the pending entries from last to first,
    // then the entries already held, which are older and already in order.
    std::vector<SortItem> order;
    order.reserve(pending_.size() + records_.count());
    bool packable = true;
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        packable = packable && SortItem::fits(**it);
        order.push_back(SortItem::of(it->get(), order.size()));
    }
    for (std::uint32_t i = 0; i < records_.count(); ++i) {
        packable = packable && SortItem::fits(*entryAt(i));
        order.push_back(SortItem::of(entryAt(i), order.size()));
    }
    if (packable) {
        std::sort(order.begin(), order.end(), sortsBefore);
    } else {
        std::stable_sort(order.begin(), order.end(), [](const SortItem& a, const SortItem& b) {
            return compareEntries(*a.entry, *b.entry) < 0;
        });
    }
    // The pending list is given up before the records grow, so that its
    // memory can serve them: `order` holds every entry meanwhile.
    const std::size_t pendingCount = pending_.size();
    for (auto& entry : pending_) entry.release();
    pending_.clear();
    pending_.shrink_to_fit();
    // One record of spare room, since filling the last one would grow it.
    if (order.size() >= NO_POSITION - 1 ||
        !records_.reserve(static_cast<std::uint32_t>(order.size() + 1))) {
        // No room for them all: fall back to inserting what fits, one by
        // one, oldest first; the pending entries are those of age below
        // pendingCount, the newest of age 0.
        std::vector<IndexEntry*> oldestFirst(pendingCount);
        for (const SortItem& item : order) {
            if (item.age < pendingCount) oldestFirst[pendingCount - 1 - item.age] = item.entry;
        }
        for (IndexEntry* entry : oldestFirst) insertEntry(std::unique_ptr<IndexEntry>(entry));
        return;
    }
    // The records are rewritten in the new order; every entry is in `order`.
    records_.truncate(records_.count());
    for (const SortItem& item : order) {
        void* record = records_.makeRoom(records_.count(), 1);
        std::memcpy(record, &item.entry, sizeof item.entry);
    }
}

LevelIndex::~LevelIndex() {
    for (std::uint32_t position = count(); position-- > 0;) delete entryAt(position);
}

std::int32_t LevelIndex::EntryArray::compareKey(const void* key, const void* record) const {
    return compareEntries(*loadEntry(key), *loadEntry(record));
}

void LevelIndex::insertEntry(std::unique_ptr<IndexEntry> entry) {
    IndexEntry* raw = entry.get();
    if (records_.insert(&raw, nullptr, false) != nullptr) entry.release();
}

IndexEntry* LevelIndex::findEntry(const IndexEntry& probe, std::uint32_t* position) const {
    const IndexEntry* key = &probe;
    void* record = records_.find(&key, position, 0, 0, NO_POSITION);
    return record == nullptr ? nullptr : loadEntry(record);
}

IndexEntry* LevelIndex::entryAt(std::uint32_t position) const {
    void* record = records_.itemAt(position);
    return record == nullptr ? nullptr : loadEntry(record);
}

}  // namespace krovane
