// The level index: entry pointers kept in canonical-key order, equal entries
// newest first, so that all levels of one canonical layout stand together and
// the first of them is found by binary search. The index keeps its entries
// in its own store, which releases them all at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "index/entry_store.h"
#include "index/sorted_array.h"

namespace krovane {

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
    // The leftmost entry equal to `probe`, or null; `position` receives its
    // place, or where `probe` belongs.
    IndexEntry* findEntry(const IndexEntry& probe, std::uint32_t* position) const;
    // The entry at `position`, or null past the end.
    IndexEntry* entryAt(std::uint32_t position) const;
    std::uint32_t count() const { return records_.count(); }

    // For an index that is not searched while it is filled: entries wait
    // unsorted until finishPending (or the next insertEntry), which puts
    // them in exactly the order inserting them one by one would have given,
    // in O(n log n). With `threads` above one, a long list is sorted in two
    // halves at once.
    void appendPending(const IndexEntry& entry);
    void finishPending(unsigned threads = 1);

    // Keeps a collection name for entries of this index to point to.
    const std::string* keepName(const std::string& name) { return store_.keepName(name); }

  private:
    // Records are entry pointers; the key part is the whole record, so that
    // insert copies the pointer, and keys are compared by compareEntries.
    class EntryArray : public SortedArray {
      public:
        static constexpr std::uint32_t INDEX_FLAGS = 128;

        EntryArray() : SortedArray(static_cast<std::int32_t>(sizeof(IndexEntry*)), INDEX_FLAGS) {
            setKey(0, itemSize(), -1);
        }
        // Keys and records are addresses of entry pointers.
        std::int32_t compareKey(const void* key, const void* record) const override;
    };

    IndexEntry* store(const IndexEntry& entry);
    std::vector<IndexEntry*> heldRecords() const;

    EntryArray records_;
    // Every entry, in the order stored: the pending ones are the last.
    EntryStore store_;
    std::size_t pendingFrom_ = 0;
};

}  // namespace krovane
