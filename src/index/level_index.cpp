#include "index/level_index.h"

#include <algorithm>
#include <cstring>

#include "index/layout_prefix.h"
#include "support/hashing.h"
#include "support/sort_in_halves.h"

namespace krovane::index {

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

void LevelIndex::appendPending(const IndexEntry& entry) {
    pending_.push_back(store_.add(entry, entry.collectionName));
}

namespace {

// One entry while the pending entries are sorted, 16 bytes: the fields
// compareLayouts looks at first, packed so that most comparisons never touch
// the entry, and the entry's place among the pending ones, which is also
// its age.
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

using SortItems = std::vector<SortItem, platform::LargeBufferAllocator<SortItem>>;

}  // namespace

LevelIndex::PendingFinish LevelIndex::finishPending(unsigned threads) {
    PendingFinish finish;
    if (pending_.empty()) return finish;
    // The pending entries in order, equal ones newest first; an entry
    // appended later is newer.
    SortItems order(pending_.size());
    bool packableHalves[2] = {true, true};
    support::inHalves(order.size(), threads, [&](std::size_t begin, std::size_t end) {
        bool packable = true;
        for (std::size_t i = begin; i < end; ++i) {
            const EntryForm form = EntryStore::form(pending_[i]);
            packable = packable && LayoutPrefix::fits(form);
            order[i] = SortItem::of(form, static_cast<std::uint32_t>(i));
        }
        packableHalves[begin == 0 ? 0 : 1] = packable;
    });
    const bool packable = packableHalves[0] && packableHalves[1];
    const auto formOf = [this](const SortItem& item) {
        return EntryStore::form(pending_[item.stored]);
    };
    const auto before = [&formOf, packable](const SortItem& a, const SortItem& b) {
        if (packable) {
            const std::int32_t byPrefix = a.prefix().compare(b.prefix());
            if (byPrefix != 0) return byPrefix < 0;
        }
        const bool longer = !packable || a.prefix().keyGoesOn();
        const std::int32_t byKey = longer ? compareLayouts(formOf(a), formOf(b)) : 0;
        if (byKey != 0) return byKey < 0;
        return a.stored > b.stored;
    };
    const std::size_t secondRun = support::sortInRuns(order, before, threads);
    finish.sortedInHalves = secondRun < order.size();

    const std::uint32_t held = records_.count();
    const std::size_t total = held + order.size();
    if (held == 0 || filter_.active()) {
        // Sized anew for them all, so the records already held go in too.
        filter_.reset(total);
        for (std::uint32_t i = 0; i < held; ++i) {
            filter_.add(LayoutPrefix::of(EntryStore::form(records_.stored(i))));
        }
        for (const SortItem& item : order) filter_.add(item.prefix());
    }
    // One record of spare room, since filling the last one would grow it.
    if (total >= NO_POSITION - 1 || !records_.reserve(static_cast<std::uint32_t>(total + 1))) {
        // No room for them all: insert what fits, one by one, oldest first.
        const auto pending = std::move(pending_);
        pending_.clear();
        for (const StoredEntry entry : pending) insertStored(entry);
        return finish;
    }
    records_.makeRoom(held, static_cast<std::uint32_t>(order.size()));
    auto* const out = static_cast<unsigned char*>(records_.itemAt(0));
    const auto put = [out](std::size_t at, StoredEntry entry) {
        std::memcpy(out + at * sizeof entry, &entry, sizeof entry);
    };
    if (held == 0) {
        // Nothing held: the two runs merge from the front, each half of the
        // result from where the merge would have reached by then.
        finish.mergedInHalves =
            support::inHalves(order.size(), threads, [&](std::size_t begin, std::size_t end) {
                std::size_t a = support::firstRunShare(order, secondRun, begin, before);
                std::size_t b = secondRun + (begin - a);
                for (std::size_t w = begin; w < end; ++w) {
                    const bool fromSecond =
                        a == secondRun || (b < order.size() && before(order[b], order[a]));
                    put(w, pending_[(fromSecond ? order[b++] : order[a++]).stored]);
                }
            });
        pending_ = {};
        return finish;
    }
    // Merged from the back, in place: the held records, already in order
    // and all older, go behind their equals, and a record is written only
    // where the held ones have already been read.
    std::size_t h = held, a = secondRun, b = order.size(), w = total;
    while (a > 0 || b > secondRun) {
        const bool fromSecond = a == 0 || (b > secondRun && before(order[a - 1], order[b - 1]));
        const StoredEntry entry = pending_[(fromSecond ? order[--b] : order[--a]).stored];
        if (h > 0) {
            const EntryForm form = EntryStore::form(entry);
            while (h > 0 && compareLayouts(EntryStore::form(records_.stored(h - 1)), form) >= 0) {
                put(--w, records_.stored(--h));
            }
        }
        put(--w, entry);
    }
    pending_ = {};
    return finish;
}

namespace {

// The stored entry a record of the array holds.
StoredEntry storedIn(const void* record) {
    StoredEntry entry;
    std::memcpy(&entry, record, sizeof entry);
    return entry;
}

}  // namespace

std::int32_t LevelIndex::EntryArray::compareKey(const void* key, const void* record) const {
    const EntryForm* probe;
    std::memcpy(&probe, key, sizeof probe);
    return compareLayouts(*probe, EntryStore::form(storedIn(record)));
}

StoredEntry LevelIndex::EntryArray::stored(std::uint32_t position) const {
    return storedIn(itemAt(position));
}

void LevelIndex::insertEntry(const IndexEntry& entry) {
    // Entries take their places in the order they arrive.
    finishPending();
    insertStored(store_.add(entry, entry.collectionName));
}

void LevelIndex::insertStored(StoredEntry stored) {
    const EntryForm form = EntryStore::form(stored);
    if (filter_.active()) filter_.add(LayoutPrefix::of(form));
    const EntryForm* key = &form;
    std::uint32_t at = 0;
    records_.find(&key, &at, 0, 0, NO_POSITION);
    if (void* record = records_.makeRoom(at, 1)) std::memcpy(record, &stored, sizeof stored);
}

std::optional<IndexEntry> LevelIndex::findEntry(const IndexEntry& probe,
                                                std::uint32_t* position) const {
    const EntryForm* key = &probe.form;
    void* record = records_.find(&key, position, 0, 0, NO_POSITION);
    if (record == nullptr) return std::nullopt;
    return store_.entry(storedIn(record));
}

bool LevelIndex::mayHold(const IndexEntry& probe) const {
    return !filter_.active() || filter_.mayHold(LayoutPrefix::of(probe.form));
}

namespace {

// Sixteen bits per layout, from a small table up to half a megabyte: two
// hashes then let about one search in seventy through for a layout not
// held, and one in seven at the largest size with a million layouts.
constexpr std::size_t FILTER_BITS_PER_LAYOUT = 16;
constexpr std::size_t FILTER_MIN_BITS = std::size_t{1} << 12;
constexpr std::size_t FILTER_MAX_BITS = std::size_t{1} << 22;

std::uint64_t filterHash(const LayoutPrefix& prefix) {
    return support::mixBits(prefix.head ^
                            (std::uint64_t{prefix.keyBytes2To5} * support::GOLDEN_GAMMA));
}

}  // namespace

void LevelIndex::LayoutFilter::reset(std::size_t layouts) {
    std::size_t bits = FILTER_MIN_BITS;
    while (bits < FILTER_MAX_BITS && bits < layouts * FILTER_BITS_PER_LAYOUT) bits *= 2;
    words_.assign(bits / 64, 0);
    mask_ = bits - 1;
}

std::pair<std::uint64_t, std::uint64_t> LevelIndex::LayoutFilter::bitsOf(
    const LayoutPrefix& prefix) const {
    const std::uint64_t h = filterHash(prefix);
    return {h & mask_, (h >> 32) & mask_};
}

void LevelIndex::LayoutFilter::add(const LayoutPrefix& prefix) {
    const auto [a, b] = bitsOf(prefix);
    words_[a / 64] |= std::uint64_t{1} << (a % 64);
    words_[b / 64] |= std::uint64_t{1} << (b % 64);
}

bool LevelIndex::LayoutFilter::mayHold(const LayoutPrefix& prefix) const {
    const auto [a, b] = bitsOf(prefix);
    return ((words_[a / 64] >> (a % 64)) & (words_[b / 64] >> (b % 64)) & 1) != 0;
}

std::optional<IndexEntry> LevelIndex::entryAt(std::uint32_t position) const {
    if (position >= records_.count()) return std::nullopt;
    return store_.entry(records_.stored(position));
}

}  // namespace krovane::index
