#include "index/level_index.h"

#include <algorithm>
#include <cstring>

#include "index/layout_prefix.h"
#include "support/hashing.h"
#include "support/sort_in_parts.h"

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
// Lists of them are made without a value, so that each part of the list
// is first written by the thread that lists or merges it, which then takes
// its page faults too.
struct SortItem {
    std::uint64_t head;  // the LayoutPrefix, spread so that `stored` fills its padding
    std::uint32_t keyBytes2To5;
    std::uint32_t stored;

    // Left unset: every item is written before it is read.
    SortItem() {}  // not "= default", which a vector would zero
    SortItem(const LayoutPrefix& prefix, std::uint32_t place)
        : head(prefix.head), keyBytes2To5(prefix.keyBytes2To5), stored(place) {}

    static SortItem of(const EntryForm& form, std::uint32_t stored) {
        return {LayoutPrefix::of(form), stored};
    }
    LayoutPrefix prefix() const { return {head, keyBytes2To5}; }
};
static_assert(sizeof(SortItem) == 16);

using SortItems = std::vector<SortItem, platform::LargeBufferAllocator<SortItem>>;

// The order the pending entries take: compareLayouts, from the packed
// heads alone while they decide (when every head packs), and equal ones
// newest first, an entry appended later being newer.
struct PendingOrder {
    const StoredEntry* pending = nullptr;
    bool packable = false;

    bool operator()(const SortItem& a, const SortItem& b) const {
        if (packable) {
            const std::int32_t byPrefix = a.prefix().compare(b.prefix());
            if (byPrefix != 0) return byPrefix < 0;
        }
        const bool longer = !packable || a.prefix().keyGoesOn();
        const std::int32_t byKey = longer ? compareLayouts(formOf(a), formOf(b)) : 0;
        if (byKey != 0) return byKey < 0;
        return a.stored > b.stored;
    }
    EntryForm formOf(const SortItem& item) const { return EntryStore::form(pending[item.stored]); }
};

}  // namespace

// Puts the pending entries among the records in O(n log n): they are
// sorted as small items in runs, a run to a thread, the runs merged
// pairwise down to two, and those merged with the records already held,
// which are all older.
class LevelIndex::PendingMerge {
  public:
    PendingMerge(LevelIndex& index, unsigned threads) : index_(index), threads_(threads) {}

    // Runs the steps below in turn; says which of them were split.
    PendingFinish run();

  private:
    // The pending entries as sort items, and whether every head packs.
    void listPending();
    // Part `part` of listPending's work: the items [begin, end).
    void listPart(std::size_t begin, std::size_t end, std::size_t part);
    // Sorts the items into one run, or into runs at once that are then
    // merged pairwise, in parts at once, down to two.
    void sortPending();
    // Sizes the layout filter anew for every layout, held or pending.
    void refillFilter();
    // Room for every record at once; false when it cannot be had.
    bool makeRoom();
    // Inserts the pending entries one by one, oldest first, for lack of room.
    void insertOneByOne();
    // Merges the two runs into records that held nothing, in parts at once.
    void mergeIntoEmpty();
    // One part (or all) of mergeIntoEmpty's work: records [begin, end).
    void mergePart(std::size_t begin, std::size_t end) const;
    // Merges the runs with the held records from the back, in place.
    void mergeBehindHeld() const;
    // Writes `entry` to record `at` of the records made room for.
    void put(std::size_t at, StoredEntry entry) const;

    LevelIndex& index_;
    const unsigned threads_;
    SortItems order_;
    // Whether every head of each part of the list packs.
    std::vector<char> packableParts_;
    PendingOrder before_;
    // Where the second sorted run starts (the end when there is one).
    std::size_t secondRun_ = 0;
    std::uint32_t held_ = 0;
    unsigned char* out_ = nullptr;
    PendingFinish finish_;
};

LevelIndex::PendingFinish LevelIndex::finishPending(unsigned threads) {
    if (pending_.empty()) return {};
    return PendingMerge(*this, threads).run();
}

LevelIndex::PendingFinish LevelIndex::PendingMerge::run() {
    listPending();
    sortPending();
    held_ = index_.records_.count();
    if (held_ == 0 || index_.filter_.active()) refillFilter();
    if (!makeRoom()) {
        insertOneByOne();
        return finish_;
    }
    if (held_ == 0) {
        mergeIntoEmpty();
    } else {
        mergeBehindHeld();
    }
    index_.pending_ = {};
    return finish_;
}

void LevelIndex::PendingMerge::listPending() {
    const std::size_t n = index_.pending_.size();
    order_.resize(n);
    const std::size_t parts = support::partCount(n, threads_);
    packableParts_.assign(parts, 1);
    support::inParts(parts, [this, n, parts](std::size_t p) {
        listPart(support::partStart(n, parts, p), support::partStart(n, parts, p + 1), p);
    });
    const bool packable = std::all_of(packableParts_.begin(), packableParts_.end(),
                                      [](char part) { return part != 0; });
    before_ = {index_.pending_.data(), packable};
}

void LevelIndex::PendingMerge::listPart(std::size_t begin, std::size_t end, std::size_t part) {
    bool packable = true;
    for (std::size_t i = begin; i < end; ++i) {
        const EntryForm form = EntryStore::form(index_.pending_[i]);
        packable = packable && LayoutPrefix::fits(form);
        order_[i] = SortItem::of(form, static_cast<std::uint32_t>(i));
    }
    packableParts_[part] = packable ? 1 : 0;
}

// The pairwise merges go between the list and a second one as long.
void LevelIndex::PendingMerge::sortPending() {
    std::vector<std::size_t> runs = support::sortInParts(order_, before_, threads_);
    finish_.sortedRuns = runs.size() - 1;
    SortItems merged;
    while (runs.size() > 3) {
        merged.resize(order_.size());
        support::mergeRunPairs(order_, merged, runs, before_, threads_);
        order_.swap(merged);
        ++finish_.mergeRounds;
    }
    secondRun_ = runs.size() == 3 ? runs[1] : order_.size();
}

// Sized anew for them all, so the records already held go in too.
void LevelIndex::PendingMerge::refillFilter() {
    LayoutFilter& filter = index_.filter_;
    filter.reset(held_ + order_.size());
    for (std::uint32_t i = 0; i < held_; ++i) {
        filter.add(LayoutPrefix::of(EntryStore::form(index_.records_.stored(i))));
    }
    for (const SortItem& item : order_) filter.add(item.prefix());
}

// One record of spare room, since filling the last one would grow it.
bool LevelIndex::PendingMerge::makeRoom() {
    const std::size_t total = held_ + order_.size();
    EntryArray& records = index_.records_;
    if (total >= NO_POSITION - 1 || !records.reserve(static_cast<std::uint32_t>(total + 1))) {
        return false;
    }
    records.makeRoom(held_, static_cast<std::uint32_t>(order_.size()));
    out_ = static_cast<unsigned char*>(records.itemAt(0));
    return true;
}

// No room for them all: what fits goes in, in the order they came.
void LevelIndex::PendingMerge::insertOneByOne() {
    const auto pending = std::move(index_.pending_);
    index_.pending_.clear();
    for (const StoredEntry entry : pending) index_.insertStored(entry);
}

// Nothing held: the two runs merge from the front, each part of the result
// from where the merge would have reached by then.
void LevelIndex::PendingMerge::mergeIntoEmpty() {
    const std::size_t n = order_.size();
    const std::size_t parts = support::partCount(n, threads_);
    finish_.mergedParts = support::inParts(parts, [this, n, parts](std::size_t p) {
        mergePart(support::partStart(n, parts, p), support::partStart(n, parts, p + 1));
    });
}

void LevelIndex::PendingMerge::mergePart(std::size_t begin, std::size_t end) const {
    const PendingOrder before = before_;
    const SortItems& order = order_;
    const std::size_t secondRun = secondRun_;
    std::size_t a = support::firstRunShare(order, 0, secondRun, order.size(), begin, before);
    std::size_t b = secondRun + (begin - a);
    for (std::size_t w = begin; w < end; ++w) {
        const bool fromSecond = a == secondRun || (b < order.size() && before(order[b], order[a]));
        put(w, before.pending[(fromSecond ? order[b++] : order[a++]).stored]);
    }
}

// Merged from the back, in place: the held records, already in order and
// all older, go behind their equals, and a record is written only where
// the held ones have already been read.
void LevelIndex::PendingMerge::mergeBehindHeld() const {
    const PendingOrder before = before_;
    const SortItems& order = order_;
    const std::size_t secondRun = secondRun_;
    const EntryArray& records = index_.records_;
    std::size_t h = held_, a = secondRun, b = order.size(), w = held_ + order.size();
    while (a > 0 || b > secondRun) {
        const bool fromSecond = a == 0 || (b > secondRun && before(order[a - 1], order[b - 1]));
        const StoredEntry entry = before.pending[(fromSecond ? order[--b] : order[--a]).stored];
        if (h > 0) {
            const EntryForm form = EntryStore::form(entry);
            while (h > 0 && compareLayouts(EntryStore::form(records.stored(h - 1)), form) >= 0) {
                put(--w, records.stored(--h));
            }
        }
        put(--w, entry);
    }
}

void LevelIndex::PendingMerge::put(std::size_t at, StoredEntry entry) const {
    std::memcpy(out_ + at * sizeof entry, &entry, sizeof entry);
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
