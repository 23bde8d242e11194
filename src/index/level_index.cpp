#include "index/level_index.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "index/layout_prefix.h"

namespace krovane {

namespace {

IndexEntry* loadEntry(const void* p) {
    IndexEntry* entry;
    std::memcpy(&entry, p, sizeof entry);
    return entry;
}

}  // namespace

std::int32_t compareLayouts(const EntryForm& x, const EntryForm& y) {
    if (x.keyLength != y.keyLength) return x.keyLength < y.keyLength ? -1 : 1;
    if (x.canonicalWidth != y.canonicalWidth) return x.canonicalWidth < y.canonicalWidth ? -1 : 1;
    if (x.canonicalHeight != y.canonicalHeight) {
        return x.canonicalHeight < y.canonicalHeight ? -1 : 1;
    }
    if (x.keyLength <= 0) return 0;
    int order = std::memcmp(x.keyBytes, y.keyBytes, static_cast<std::size_t>(x.keyLength));
    return (order > 0) - (order < 0);
}

IndexEntry* LevelIndex::store(const IndexEntry& entry) {
    return store_.add(entry, entry.collectionName);
}

void LevelIndex::appendPending(const IndexEntry& entry) {
    store(entry);
}

namespace {

// One entry while the pending entries are sorted, 16 bytes: the fields
// compareEntries looks at first, packed so that most comparisons never touch
// the entry, and the entry's place in the store, which is also its age.
struct SortItem {
    std::uint64_t head;  // the LayoutPrefix, spread so that `stored` fills its padding
    std::uint32_t keyBytes2To5;
    std::uint32_t stored;

    static SortItem of(const EntryForm& form, std::uint32_t stored) {
        const LayoutPrefix prefix = LayoutPrefix::of(form);
        return {prefix.head, prefix.keyBytes2To5, stored};
    }
    LayoutPrefix prefix() const { return {head, keyBytes2To5}; }
};
static_assert(sizeof(SortItem) == 16);

// Sorts `items` by `before`, a large list in two halves, one of them on a
// thread of its own: nothing else runs while the reference phase ends, so
// this one serial step gets both cores. Returns where the second sorted run
// starts (the end when there is one run).
template <typename Before>
std::size_t sortInRuns(std::vector<SortItem>& items, const Before& before, unsigned threads) {
    constexpr std::size_t SPLIT_FROM = std::size_t{1} << 16;
    const std::size_t n = items.size();
    if (n >= SPLIT_FROM && threads > 1) {
        const auto middle = items.begin() + static_cast<std::ptrdiff_t>(n / 2);
        try {
            std::thread first(
                [&items, middle, &before] { std::sort(items.begin(), middle, before); });
            std::sort(middle, items.end(), before);
            first.join();
            return n / 2;
        } catch (const std::system_error&) {
            // No thread to be had: one run after all.
        }
    }
    std::sort(items.begin(), items.end(), before);
    return n;
}

}  // namespace

void LevelIndex::finishPending(unsigned threads) {
    const std::size_t stored = store_.size();
    if (pendingFrom_ == stored) return;
    const std::size_t pendingCount = stored - pendingFrom_;
    // The pending entries in order, equal ones newest first; an entry
    // stored later is newer.
    std::vector<SortItem> order;
    order.reserve(pendingCount);
    bool packable = true;
    for (std::size_t i = pendingFrom_; i < stored; ++i) {
        const IndexEntry& entry = store_[i];
        packable = packable && LayoutPrefix::fits(entry.form);
        order.push_back(SortItem::of(entry.form, static_cast<std::uint32_t>(i)));
    }
    const auto entryOf = [this](const SortItem& item) -> const IndexEntry& {
        return store_[item.stored];
    };
    const auto before = [&entryOf, packable](const SortItem& a, const SortItem& b) {
        if (packable) {
            const std::int32_t byPrefix = a.prefix().compare(b.prefix());
            if (byPrefix != 0) return byPrefix < 0;
        }
        const bool longer = !packable || a.prefix().keyGoesOn();
        const std::int32_t byKey = longer ? compareEntries(entryOf(a), entryOf(b)) : 0;
        if (byKey != 0) return byKey < 0;
        return a.stored > b.stored;
    };
    const std::size_t secondRun = sortInRuns(order, before, threads);
    pendingFrom_ = stored;

    // The held records, already in order and all older, are merged in
    // behind their equals.
    const std::vector<IndexEntry*> held = heldRecords();
    const std::size_t total = held.size() + order.size();
    // One record of spare room, since filling the last one would grow it.
    if (total >= NO_POSITION - 1 || !records_.reserve(static_cast<std::uint32_t>(total + 1))) {
        // No room for them all: insert what fits, one by one, oldest first.
        for (std::size_t i = stored - pendingCount; i < stored; ++i) {
            IndexEntry* entry = &store_[i];
            records_.insert(&entry, nullptr, false);
        }
        return;
    }
    records_.truncate(records_.count());
    auto* out =
        static_cast<unsigned char*>(records_.makeRoom(0, static_cast<std::uint32_t>(total)));
    const auto put = [&out](IndexEntry* entry) {
        std::memcpy(out, &entry, sizeof entry);
        out += sizeof entry;
    };
    std::size_t a = 0, b = secondRun, h = 0;
    while (a < secondRun || b < order.size()) {
        const bool fromFirst = a < secondRun && (b == order.size() || !before(order[b], order[a]));
        IndexEntry* entry = &store_[(fromFirst ? order[a++] : order[b++]).stored];
        while (h < held.size() && compareEntries(*held[h], *entry) < 0) put(held[h++]);
        put(entry);
    }
    while (h < held.size()) put(held[h++]);
}

std::vector<IndexEntry*> LevelIndex::heldRecords() const {
    std::vector<IndexEntry*> held;
    held.reserve(records_.count());
    for (std::uint32_t i = 0; i < records_.count(); ++i) held.push_back(entryAt(i));
    return held;
}

std::int32_t LevelIndex::EntryArray::compareKey(const void* key, const void* record) const {
    return compareEntries(*loadEntry(key), *loadEntry(record));
}

void LevelIndex::insertEntry(const IndexEntry& entry) {
    // Entries take their places in the order they arrive.
    finishPending();
    IndexEntry* stored = store(entry);
    pendingFrom_ = store_.size();
    records_.insert(&stored, nullptr, false);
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
