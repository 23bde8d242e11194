// Where index entries live: entries in fixed blocks, their key bytes packed
// in larger blocks, and the collection names they point to. Storing an entry
// allocates nothing of its own, an entry never moves while its store lives,
// and a store is released whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canonical/canonical_fields.h"

namespace krovane {

// A canonical form as an index entry holds it: the fields of CanonicalForm,
// with the key bytes kept by the store that holds the entry.
struct EntryForm : CanonicalFields {
    const std::uint8_t* keyBytes = nullptr;
};

// The form's fields, its key bytes borrowed: `form` must outlive the result.
// The bytes live on the heap, so moving the form leaves them in place; a
// temporary form would not outlive the statement, so it cannot be lent.
EntryForm borrowForm(const CanonicalForm& form);
EntryForm borrowForm(const CanonicalForm&& form) = delete;

struct IndexEntry {
    EntryForm form;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::int64_t levelNumber = 0;
    // The file's path below "Collections", kept by the entry's store; null
    // for levels of checked files.
    const std::string* collectionName = nullptr;
};

class EntryStore {
  public:
    EntryStore() = default;
    EntryStore(EntryStore&&) = default;
    EntryStore& operator=(EntryStore&&) = default;

    // Stores a copy of `entry` with a copy of its key bytes, and `name` as
    // its collection name (which must be kept by this store, or be null).
    IndexEntry* add(const IndexEntry& entry, const std::string* name);
    // Keeps a collection name for the store's entries to point to.
    const std::string* keepName(const std::string& name);

    // Entries in the order they were added.
    std::size_t size() const { return count_; }
    IndexEntry& operator[](std::size_t i) const {
        return blocks_[i / BLOCK_ENTRIES][i % BLOCK_ENTRIES];
    }

  private:
    static constexpr std::size_t BLOCK_ENTRIES = 256;
    static constexpr std::size_t KEY_BLOCK_BYTES = 16384;

    const std::uint8_t* keepKey(const std::uint8_t* bytes, std::int32_t length);

    std::vector<std::unique_ptr<IndexEntry[]>> blocks_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> keyBlocks_;
    std::uint8_t* keyFree_ = nullptr;
    std::size_t keyRoom_ = 0;
    std::vector<std::unique_ptr<const std::string>> names_;
};

}  // namespace krovane
