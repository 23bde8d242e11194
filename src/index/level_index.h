// The level index: entry pointers kept in canonical-key order, equal entries
// newest first, so that all levels of one canonical layout stand together and
// the first of them is found by binary search. The index owns its entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/level.h"
#include "index/sorted_array.h"

namespace krovane {

struct IndexEntry {
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
    std::int32_t canonicalPlayerCell = 0;
    std::int32_t keyLength = 0;
    std::int32_t variantCode = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::int64_t levelNumber = 0;
    KeyBuffer keyBytes;
    // The file's path below "Collections"; null for levels of checked files.
    // All entries of one file share one text.
    std::shared_ptr<const std::string> collectionName;
};

// Orders by key length, then canonical width, then height, then key bytes
// (unsigned); player cell and variant take no part.
std::int32_t compareEntries(const IndexEntry& a, const IndexEntry& b);

class LevelIndex : public SortedArray {
  public:
    static constexpr std::uint32_t INDEX_FLAGS = 128;

    // The key part is the whole record, so that insert copies the pointer.
    LevelIndex() : SortedArray(static_cast<std::int32_t>(sizeof(IndexEntry*)), INDEX_FLAGS) {
        setKey(0, itemSize(), -1);
    }
    ~LevelIndex() override;

    // Keys and records are addresses of entry pointers.
    std::int32_t compareKey(const void* key, const void* record) const override;

    // Takes ownership of the entry and places it before its equals.
    void insertEntry(std::unique_ptr<IndexEntry> entry);
    // The leftmost entry equal to `probe`, or null; `position` receives its place.
    IndexEntry* findEntry(const IndexEntry& probe, std::uint32_t* position) const;
    IndexEntry* entryAt(std::uint32_t position) const;

    // For an index that is not searched while it is filled: entries wait
    // unsorted until finishPending, which puts them in exactly the order
    // inserting them one by one would have given, in O(n log n).
    void appendPending(std::unique_ptr<IndexEntry> entry);
    void finishPending();

  private:
    std::vector<std::unique_ptr<IndexEntry>> pending_;
};

}  // namespace krovane
