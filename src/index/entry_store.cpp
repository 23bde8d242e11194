#include "index/entry_store.h"

#include <cstring>

namespace krovane {

EntryForm borrowForm(const CanonicalForm& form) {
    return {form, form.keyBytes.get()};
}

IndexEntry* EntryStore::add(const IndexEntry& entry, const std::string* name) {
    const std::size_t slot = count_ % BLOCK_ENTRIES;
    if (slot == 0 && count_ / BLOCK_ENTRIES == blocks_.size()) {
        blocks_.push_back(std::make_unique<IndexEntry[]>(BLOCK_ENTRIES));
    }
    IndexEntry& stored = blocks_[count_ / BLOCK_ENTRIES][slot];
    stored = entry;
    stored.form.keyBytes = keepKey(entry.form.keyBytes, entry.form.keyLength);
    stored.collectionName = name;
    ++count_;
    return &stored;
}

const std::uint8_t* EntryStore::keepKey(const std::uint8_t* bytes, std::int32_t length) {
    if (bytes == nullptr || length <= 0) return nullptr;
    const auto n = static_cast<std::size_t>(length);
    // A key of more than a quarter block gets a block of its own, so that
    // no block is left mostly empty.
    if (n > KEY_BLOCK_BYTES / 4) {
        keyBlocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(n));
        std::memcpy(keyBlocks_.back().get(), bytes, n);
        return keyBlocks_.back().get();
    }
    if (n > keyRoom_) {
        keyBlocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(KEY_BLOCK_BYTES));
        keyFree_ = keyBlocks_.back().get();
        keyRoom_ = KEY_BLOCK_BYTES;
    }
    std::uint8_t* kept = keyFree_;
    std::memcpy(kept, bytes, n);
    keyFree_ += n;
    keyRoom_ -= n;
    return kept;
}

const std::string* EntryStore::keepName(const std::string& name) {
    names_.push_back(std::make_unique<const std::string>(name));
    return names_.back().get();
}

}  // namespace krovane
