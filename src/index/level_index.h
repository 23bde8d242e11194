// The level index: entry pointers kept in canonical-key order, equal entries
// newest first, so that all levels of one canonical layout stand together and
// the first of them is found by binary search. The index keeps its entries
// in its own store, which releases them all at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "index/entry_store.h"
#include "index/layout_prefix.h"
#include "index/sorted_array.h"
#include "platform/memory_advice.h"

namespace krovane::index {

// Orders canonical layouts by key length, then canonical width, then
// height, then key bytes (unsigned); player cell and variant take no part.
std::int32_t compareLayouts(const EntryForm& a, const EntryForm& b);

// The entries' layouts in that order.
inline std::int32_t compareEntries(const IndexEntry& a, const IndexEntry& b) {
    return compareLayouts(a.form, b.form);
}

class LevelIndex {
  public:
    LevelIndex() = default;
    LevelIndex(const LevelIndex&) = delete;
    LevelIndex& operator=(const LevelIndex&) = delete;

    // Stores a copy of the entry, key bytes included, and places it before
    // its equals. Its collection name must be kept by this index (keepName)
    // or be null; so too for appendPending.
    void insertEntry(const IndexEntry& entry);
    // The leftmost entry equal to `probe`, or none; `position` receives its
    // place, or where `probe` belongs. Entries found borrow their key bytes
    // and names from the index.
    std::optional<IndexEntry> findEntry(const IndexEntry& probe, std::uint32_t* position) const;
    // False only when no entry equal to `probe` is held: a filter of a few
    // bits per layout, so that a search for a layout the index lacks mostly
    // reads no entry at all. Always true for an index filled one by one.
    bool mayHold(const IndexEntry& probe) const;
    // The entry at `position`, or none past the end.
    std::optional<IndexEntry> entryAt(std::uint32_t position) const;
    std::uint32_t count() const { return records_.count(); }

    // For an index that is not searched while it is filled: entries wait
    // unsorted until finishPending (or the next insertEntry), which puts
    // them in exactly the order inserting them one by one would have given,
    // in O(n log n). With `threads` above one, a long list is listed and
    // sorted in parts at once (a part to a thread), its sorted runs merged
    // pairwise down to two, each merge in parts at once, and, when nothing
    // was held before, the last two merged into the index in parts at once;
    // the result says how the work was shared.
    struct PendingFinish {
        std::size_t sortedRuns = 1;   // runs sorted at once
        std::size_t mergeRounds = 0;  // pairwise merges of every run
        std::size_t mergedParts = 1;  // parts of the last merge run at once
    };
    void appendPending(const IndexEntry& entry);
    PendingFinish finishPending(unsigned threads = 1);

    // Keeps a collection name for entries of this index to point to.
    const std::string* keepName(const std::string& name) { return store_.keepName(name); }

  private:
    // Records are stored entries (StoredEntry). A key is the address of a
    // pointer to the form looked for, compared with a record's form by
    // compareLayouts.
    class EntryArray : public SortedArray {
      public:
        static constexpr std::uint32_t INDEX_FLAGS = 128;

        EntryArray() : SortedArray(static_cast<std::int32_t>(sizeof(StoredEntry)), INDEX_FLAGS) {
            setKey(0, itemSize(), -1);
        }
        std::int32_t compareKey(const void* key, const void* record) const override;
        StoredEntry stored(std::uint32_t position) const;
    };

    // Places a stored entry before its equals.
    void insertStored(StoredEntry stored);

    // finishPending's steps and the state they share (level_index.cpp).
    class PendingMerge;

    // Bits set by two hashes of each held layout's packed head; empty when
    // the index was not filled by finishPending.
    class LayoutFilter {
      public:
        void reset(std::size_t layouts);
        void add(const LayoutPrefix& prefix);
        bool mayHold(const LayoutPrefix& prefix) const;
        bool active() const { return !words_.empty(); }

      private:
        // The two bits a layout sets.
        std::pair<std::uint64_t, std::uint64_t> bitsOf(const LayoutPrefix& prefix) const;

        std::vector<std::uint64_t> words_;
        std::uint64_t mask_ = 0;
    };

    EntryArray records_;
    LayoutFilter filter_;
    EntryStore store_;
    // Entries appended and not yet among the records, oldest first.
    std::vector<StoredEntry, platform::LargeBufferAllocator<StoredEntry>> pending_;
};

}  // namespace krovane::index
