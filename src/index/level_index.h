// The level index: entry pointers kept in canonical-key order, equal entries
// newest first, so that all levels of one canonical layout stand together and
// the first of them is found by binary search. The index owns its entries:
// nothing in its interface drops one without releasing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/level.h"
#include "index/sorted_array.h"

namespace krovane {

struct IndexEntry {
    CanonicalForm form;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::int64_t levelNumber = 0;
    // The file's path below "Collections"; null for levels of checked files.
    // All entries of one file share one text.
    std::shared_ptr<const std::string> collectionName;
};

// Orders by key length, then canonical width, then height, then key bytes
// (unsigned); player cell and variant take no part.
std::int32_t compareEntries(const IndexEntry& a, const IndexEntry& b);

class LevelIndex {
  public:
    LevelIndex() = default;
    LevelIndex(const LevelIndex&) = delete;
    LevelIndex& operator=(const LevelIndex&) = delete;
    ~LevelIndex();

    // Takes ownership of the entry and places it before its equals.
    void insertEntry(std::unique_ptr<IndexEntry> entry);
    // The leftmost entry equal to `probe`, or null; `position` receives its
    // place, or where `probe` belongs.
    IndexEntry* findEntry(const IndexEntry& probe, std::uint32_t* position) const;
    // The entry at `position`, or null past the end.
    IndexEntry* entryAt(std::uint32_t position) const;
    std::uint32_t count() const { return records_.count(); }

    // For an index that is not searched while it is filled: entries wait
    // unsorted until finishPending, which puts them in exactly the order
    // inserting them one by one would have given, in O(n log n).
    void appendPending(std::unique_ptr<IndexEntry> entry);
    void finishPending();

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

    EntryArray records_;
    std::vector<std::unique_ptr<IndexEntry>> pending_;
};

}  // namespace krovane
