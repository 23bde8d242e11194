#include "index/entry_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace krovane {
namespace {

IndexEntry entryWithKey(const std::vector<std::uint8_t>& key, std::int64_t number) {
    IndexEntry entry;
    entry.form.keyLength = static_cast<std::int32_t>(key.size());
    entry.form.keyBytes = key.empty() ? nullptr : key.data();
    entry.form.canonicalWidth = 3;
    entry.levelNumber = number;
    return entry;
}

// Entries and keys are copied in, stay where they were put while the store
// grows past many blocks, and come back in order; keys of every size,
// including ones that need a block of their own, survive their originals.
TEST(EntryStore, CopiesStayPutAndInOrder) {
    EntryStore store;
    const std::string* name = store.keepName("set/a.hsb");
    std::vector<const IndexEntry*> addresses;
    std::vector<std::vector<std::uint8_t>> keys;
    for (int i = 0; i < 3000; ++i) {
        const std::size_t length = i % 500 == 7 ? 20000 : static_cast<std::size_t>(i % 40);
        std::vector<std::uint8_t> key(length);
        for (std::size_t b = 0; b < length; ++b) key[b] = static_cast<std::uint8_t>(i + b);
        keys.push_back(key);
        addresses.push_back(store.add(entryWithKey(key, i), i % 2 == 0 ? name : nullptr));
        key.assign(length, 0xEE);  // the store must hold its own copy
    }
    ASSERT_EQ(store.size(), 3000u);
    for (std::size_t i = 0; i < store.size(); ++i) {
        const IndexEntry& entry = store[i];
        ASSERT_EQ(&entry, addresses[i]);
        EXPECT_EQ(entry.levelNumber, static_cast<std::int64_t>(i));
        EXPECT_EQ(entry.collectionName, i % 2 == 0 ? name : nullptr);
        const std::vector<std::uint8_t> held(entry.form.keyBytes,
                                             entry.form.keyBytes + entry.form.keyLength);
        ASSERT_EQ(held, keys[i]) << "entry " << i;
    }
    EXPECT_EQ(*name, "set/a.hsb");

    // Moving a store keeps every entry where it was.
    EntryStore moved = std::move(store);
    EXPECT_EQ(&moved[2999], addresses[2999]);
}

}  // namespace
}  // namespace krovane
