#include "index/file_index.h"

#include <string_view>

namespace krovane {

// Hashes exactly what compareEntries compares: key length, size and bytes.
std::size_t FileIndex::LayoutHash::operator()(const IndexEntry* entry) const {
    const EntryForm& form = entry->form;
    const std::size_t length = form.keyLength > 0 ? static_cast<std::size_t>(form.keyLength) : 0;
    std::size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(form.keyBytes), length));
    const auto size =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(form.canonicalWidth)) << 32) |
        static_cast<std::uint32_t>(form.canonicalHeight);
    hash ^= std::hash<std::uint64_t>{}(size) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

void FileIndex::insertEntry(const IndexEntry& entry) {
    if (sortedReference_) {
        sorted_.insertEntry(entry);
        return;
    }
    const IndexEntry* stored = store_.add(entry, entry.collectionName);
    const std::size_t slot = slots_.size();
    slots_.push_back({stored, NONE});
    const auto [group, isNew] = newest_.try_emplace(stored, slot);
    if (!isNew) {
        slots_[slot].older = group->second;
        group->second = slot;
    }
}

}  // namespace krovane
