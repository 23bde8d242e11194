#include "index/entry_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace krovane::index {
namespace {

constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t LEAST = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t MOST32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t LEAST32 = std::numeric_limits<std::int32_t>::min();

IndexEntry entryNumbered(int i, const std::vector<std::uint8_t>& key) {
    // Small values, and now and then the extremes of every field.
    const bool extreme = i % 9 == 4;
    IndexEntry entry;
    entry.form.keyLength = static_cast<std::int32_t>(key.size());
    entry.form.keyBytes = key.empty() ? nullptr : key.data();
    entry.form.canonicalWidth = extreme ? MOST32 : 3 + i % 5;
    entry.form.canonicalHeight = extreme ? LEAST32 : 2;
    entry.form.canonicalPlayerCell = extreme ? -1 : i * 37;
    entry.form.variantCode = i % 12 < 6 ? i % 6 : 8 + i % 6;
    entry.levelNumber = extreme ? MOST : i;
    entry.firstLine = extreme ? LEAST : 1000 * i;
    entry.lastLine = extreme ? MOST : 1000 * i + i % 40;
    return entry;
}

// Entries are packed in and come back as they went in, whatever their
// values and key sizes (records larger than a block included, and enough
// of them that the store goes on in large blocks, one record larger than
// those too), in the order they were added, from records that stay where
// they were put while the store grows and when it moves; the store holds
// its own copy of every key.
TEST(EntryStore, EntriesComeBackAsTheyWentIn) {
    EntryStore store;
    const std::string* first = store.keepName("set/a.hsb");
    const std::string* second = store.keepName("set/b.hsb");
    std::vector<StoredEntry> records;
    std::vector<std::vector<std::uint8_t>> keys;
    const int count = 5000;
    for (int i = 0; i < count; ++i) {
        const std::size_t length = i == 4207      ? 5000000
                                   : i % 700 == 7 ? 1000000
                                                  : static_cast<std::size_t>(i % 40);
        std::vector<std::uint8_t> key(length);
        for (std::size_t b = 0; b < length; ++b) key[b] = static_cast<std::uint8_t>(i + b);
        keys.push_back(key);
        const std::string* name = i % 3 == 0 ? nullptr : (i % 3 == 1 ? first : second);
        records.push_back(store.add(entryNumbered(i, key), name));
        key.assign(length, 0xEE);
    }
    EntryStore moved = std::move(store);
    ASSERT_EQ(moved.size(), static_cast<std::size_t>(count));
    std::size_t i = 0;
    moved.forEach([&](StoredEntry record) {
        ASSERT_LT(i, records.size());
        ASSERT_EQ(record, records[i]) << "entry " << i;
        const IndexEntry expected = entryNumbered(static_cast<int>(i), keys[i]);
        const IndexEntry entry = moved.entry(record);
        EXPECT_EQ(entry.levelNumber, expected.levelNumber);
        EXPECT_EQ(entry.firstLine, expected.firstLine);
        EXPECT_EQ(entry.lastLine, expected.lastLine);
        EXPECT_EQ(entry.collectionName, i % 3 == 0 ? nullptr : (i % 3 == 1 ? first : second));
        for (const EntryForm& form : {entry.form, EntryStore::form(record)}) {
            EXPECT_EQ(form.canonicalWidth, expected.form.canonicalWidth);
            EXPECT_EQ(form.canonicalHeight, expected.form.canonicalHeight);
            EXPECT_EQ(form.canonicalPlayerCell, expected.form.canonicalPlayerCell);
            EXPECT_EQ(form.variantCode, expected.form.variantCode);
            ASSERT_EQ(form.keyLength, expected.form.keyLength);
            ASSERT_EQ(form.keyBytes == nullptr, keys[i].empty());
            ASSERT_EQ(std::vector<std::uint8_t>(form.keyBytes, form.keyBytes + form.keyLength),
                      keys[i])
                << "entry " << i;
        }
        ++i;
    });
    EXPECT_EQ(i, static_cast<std::size_t>(count));
    EXPECT_EQ(*first, "set/a.hsb");
}

}  // namespace
}  // namespace krovane::index
