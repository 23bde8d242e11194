// Where index entries live: each entry packed into a compact record of
// variable-length numbers, its key bytes among them, in large blocks, with
// the collection names the records refer to. Storing an entry allocates
// nothing of its own, a record never moves while its store lives, and a
// store is released whole. A million library levels then cost little more
// than their keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canonical/canonical_fields.h"
#include "platform/memory_advice.h"

namespace krovane::index {

// A canonical form as an index entry holds it: the fields of CanonicalForm,
// with the key bytes kept by the store that holds the entry.
struct EntryForm : canonical::CanonicalFields {
    const std::uint8_t* keyBytes = nullptr;
};

// The form's fields, its key bytes borrowed: `form` must outlive the result.
// The bytes live on the heap, so moving the form leaves them in place; a
// temporary form would not outlive the statement, so it cannot be lent.
EntryForm borrowForm(const canonical::CanonicalForm& form);
EntryForm borrowForm(const canonical::CanonicalForm&& form) = delete;

struct IndexEntry {
    EntryForm form;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::int64_t levelNumber = 0;
    // The file's path below "Collections", kept by the entry's store; null
    // for levels of checked files.
    const std::string* collectionName = nullptr;
};

// Where a stored entry's record starts; valid while its store lives.
using StoredEntry = const std::uint8_t*;

class EntryStore {
  public:
    EntryStore() = default;
    EntryStore(EntryStore&&) = default;
    EntryStore& operator=(EntryStore&&) = default;

    // Stores `entry` with a copy of its key bytes, and `name` as its
    // collection name (which must be kept by this store, or be null).
    StoredEntry add(const IndexEntry& entry, const std::string* name);
    // Keeps a collection name for the store's entries to point to.
    const std::string* keepName(const std::string& name);

    // A stored entry as it was added, its key bytes and name kept here.
    IndexEntry entry(StoredEntry record) const;
    // Only its form, which is all that ordering and lookup read.
    static EntryForm form(StoredEntry record);

    // Entries in the order they were added.
    std::size_t size() const { return count_; }
    template <typename Visit>
    void forEach(const Visit& visit) const {
        for (const Block& block : blocks_) {
            for (StoredEntry record = block.bytes.get(); record != block.bytes.get() + block.used;
                 record = next(record)) {
                visit(record);
            }
        }
    }

  private:
    static constexpr std::size_t BLOCK_BYTES = 65536;

    // A block's bytes go back to the allocator they came from, which needs
    // their number.
    struct BlockRelease {
        std::size_t size = 0;
        void operator()(std::uint8_t* bytes) const {
            platform::LargeBufferAllocator<std::uint8_t>().deallocate(bytes, size);
        }
    };
    struct Block {
        std::unique_ptr<std::uint8_t[], BlockRelease> bytes;
        std::size_t used = 0;
        std::size_t room = 0;
    };
    // The record after `record` in its block.
    static StoredEntry next(StoredEntry record);

    std::vector<Block> blocks_;
    // Bytes of all blocks so far: once a few megabytes, blocks are large.
    std::size_t blockBytesSoFar_ = 0;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<const std::string>> names_;
};

}  // namespace krovane::index
