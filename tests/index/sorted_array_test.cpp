/*
 * Checks a growable array of fixed-size records through its public calls: what insert, find and
 * the resizing calls return, and what itemAt, count and capacity show afterwards. Where keys
 * matter, setKey runs before the first insert, because an insert without a key part leaves the key
 * out of the record. One derived class supplies its own comparison and carries a tag beside the
 * key; the other tests use the array class directly. Each test builds its own arrays, so no state
 * passes between them.
 */
#include "index/sorted_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace krovane::index {
namespace {

// Records of two 32-bit words: a key and a tag that tells equal keys apart.
struct Record {
    std::int32_t key;
    std::int32_t tag;
};

class RecordOrder : public SortedArray {
  public:
    explicit RecordOrder(std::uint32_t flags) : SortedArray(sizeof(Record), flags) {}
    // `key` points at a bare 32-bit key and `record` at a whole record, which works because the
    // key is the record's first four bytes. The tag plays no part, so records with equal keys
    // compare equal.
    std::int32_t compareKey(const void* key, const void* record) const override {
        std::int32_t a, b;
        std::memcpy(&a, key, 4);
        std::memcpy(&b, record, 4);
        // Gives -1, 0 or 1 without subtracting the keys, which could overflow for values far
        // apart.
        return (a > b) - (a < b);
    }
    Record at(std::uint32_t i) const {
        Record r;
        std::memcpy(&r, itemAt(i), sizeof r);
        return r;
    }
    // Needs setKey(0, 4, -1) first, so that insert copies the key; the tag is then written into
    // the returned slot behind it. A failed assertion here leaves only this helper, and the
    // calling test runs on.
    void add(std::int32_t key, std::int32_t tag) {
        void* slot = insert(&key, nullptr, false);
        ASSERT_NE(slot, nullptr);
        std::memcpy(static_cast<char*>(slot) + 4, &tag, 4);
    }
};

TEST(SortedArray, FindOnAnEmptyArray) {
    RecordOrder array(128);
    array.setKey(0, 4, -1);
    // Starts at 99 so that the 0 below proves find sets the position even when it finds nothing.
    std::uint32_t position = 99;
    std::int32_t key = 5;
    EXPECT_EQ(array.find(&key, &position, 0, 0, NO_POSITION), nullptr);
    EXPECT_EQ(position, 0u);
}

TEST(SortedArray, EqualRecordsComeOutNewestFirst) {
    RecordOrder array(128);
    array.setKey(0, 4, -1);
    array.add(5, 1);
    array.add(9, 0);
    array.add(5, 2);
    array.add(1, 0);
    array.add(5, 3);
    std::vector<int> order;
    // Packs key and tag into one number: key 5 with tag 3 becomes 53, so 53, 52, 51 shows the last
    // added first.
    for (std::uint32_t i = 0; i < array.count(); ++i)
        order.push_back(array.at(i).key * 10 + array.at(i).tag);
    EXPECT_EQ(order, (std::vector<int>{10, 53, 52, 51, 90}));
    std::int32_t key = 5;
    std::uint32_t position = 0;
    void* found = array.find(&key, &position, 0, 0, NO_POSITION);
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(found, array.itemAt(1));
    // A hint changes only where the search starts.
    EXPECT_EQ(array.find(&key, &position, 0, 0, 3), array.itemAt(1));
    // Key 7 is absent; the position reported is where it would go, after 1, 5, 5, 5 and before 9.
    std::int32_t missing = 7;
    EXPECT_EQ(array.find(&missing, &position, 0, 0, NO_POSITION), nullptr);
    EXPECT_EQ(position, 4u);
}

TEST(SortedArray, RefusedDuplicatesReportThePresentRecord) {
    // Policy 0 refuses an equal record; unique-only refuses under every policy.
    for (std::uint32_t flags : {2u, 2u | 0x80u, 2u | 0x40u}) {
        SortedArray array(4, flags);
        array.setKey(0, 4, -1);
        for (std::uint32_t v : {10u, 20u, 30u})
            ASSERT_NE(array.insert(&v, nullptr, false), nullptr);
        std::uint32_t again = 20;
        std::uint32_t position = 0;
        bool policyRefuses = (flags & FLAG_DUPLICATES_MASK) == 0;
        EXPECT_EQ(array.insert(&again, &position, false) == nullptr, policyRefuses);
        // The position is 1 either way: a refused insert reports the 20 already there, an accepted
        // one the new copy, which goes in ahead of it.
        EXPECT_EQ(position, 1u);
        // Taken after the second insert, since the count is 3 or 4 depending on the policy.
        std::uint32_t before = array.count();
        EXPECT_EQ(array.insert(&again, &position, true), nullptr);
        EXPECT_EQ(position, 1u);
        EXPECT_EQ(array.count(), before);
    }
}

TEST(SortedArray, SmallestGoesFirstGreatestGoesLast) {
    SortedArray array(4, 2);
    array.setKey(0, 4, -1);
    std::uint32_t position = 0;
    for (std::uint32_t v : {50u, 60u}) array.insert(&v, nullptr, false);
    std::uint32_t small = 1, large = 99;
    array.insert(&small, &position, false);
    EXPECT_EQ(position, 0u);
    array.insert(&large, &position, false);
    // The count already includes the new record: four records, so position 3.
    EXPECT_EQ(position, array.count() - 1);
}

TEST(SortedArray, SetKeyExamples) {
    SortedArray a(4, 128);
    a.setKey(0, 4, -1);
    EXPECT_EQ(a.flags() & FLAG_MODE_MASK, 0u);
    EXPECT_EQ(a.keyOffset(), 0);
    EXPECT_EQ(a.keySize(), 4);
    // The key is cut at the record's end: from offset 2 a four-byte record has only 2 bytes left.
    a.setKey(2, 4, -1);
    EXPECT_EQ(a.keyOffset(), 2);
    EXPECT_EQ(a.keySize(), 2);
    // Offset 4 lies past the last byte, so no key part remains: offset -1, size 0.
    a.setKey(4, 4, -1);
    EXPECT_EQ(a.keyOffset(), -1);
    EXPECT_EQ(a.keySize(), 0);
    // A mode given as the third argument sets the key size itself: 4, not the 1 passed.
    a.setKey(0, 1, 2);
    EXPECT_EQ(a.flags() & FLAG_MODE_MASK, MODE_UINT32);
    EXPECT_EQ(a.keySize(), 4);
}

TEST(SortedArray, InsertWithoutAKeyPartStopsCopyingKeys) {
    SortedArray array(8, FLAG_UNSORTED);
    // All bits set, so any key byte copied into the record would show against the zeros expected.
    std::uint64_t key = ~0ull;
    void* record = array.insert(&key, nullptr, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::memcmp(record, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_NE(array.flags() & FLAG_NO_KEY_COPY, 0u);
    // Setting a key part afterwards does not bring the copying back, so it has to be set before
    // the first insert.
    array.setKey(0, 8, -1);
    record = array.insert(&key, nullptr, false);
    EXPECT_EQ(std::memcmp(record, "\0\0\0\0\0\0\0\0", 8), 0);
}

TEST(SortedArray, GrowsByATenthBetweenTenAndAHundred) {
    SortedArray array(4, FLAG_UNSORTED);
    // Growth comes with the insert that would take the last free slot, and counts from the records
    // held before it: the tenth insert finds 9 and makes room for 9 + 10 = 19, the nineteenth 18 +
    // 10 = 28.
    std::vector<std::pair<int, std::uint32_t>> expected = {{1, 10}, {10, 19}, {19, 28}};
    int inserted = 0;
    for (auto [after, capacity] : expected) {
        while (inserted < after) {
            array.insert(nullptr, nullptr, false);
            ++inserted;
        }
        EXPECT_EQ(array.capacity(), capacity) << "after " << after;
    }
    // A full array of 250 grows by 25, one of 1000 by the cap of 100.
    for (auto [full, grown] : {std::pair{250u, 275u}, std::pair{1000u, 1100u}}) {
        // One slot more than `full` keeps the filling loop from growing the array; the next insert
        // would take that last slot, so it grows to 250 + 25 or 1000 + 100.
        ASSERT_TRUE(array.reserve(full + 1));
        while (array.count() < full) array.insert(nullptr, nullptr, false);
        EXPECT_EQ(array.capacity(), full + 1);
        array.insert(nullptr, nullptr, false);
        EXPECT_EQ(array.capacity(), grown);
    }
}

TEST(SortedArray, UnsortedAppendsAndSearchesLinearly) {
    SortedArray array(4, FLAG_UNSORTED | MODE_UINT32);
    array.setKey(0, 4, -1);
    for (std::uint32_t v : {7u, 3u, 7u, 1u}) array.insert(&v, nullptr, false);
    std::uint32_t seven = 7, position = 0;
    EXPECT_EQ(array.find(&seven, &position, 0, 0, NO_POSITION), array.itemAt(0));
    EXPECT_EQ(position, 0u);
    // The third argument is the index the search starts from: from 1 it passes the 7 at index 0
    // and finds the one at 2. A miss reports the count, 4.
    EXPECT_EQ(array.find(&seven, &position, 1, 0, NO_POSITION), array.itemAt(2));
    EXPECT_EQ(position, 2u);
    std::uint32_t absent = 5;
    EXPECT_EQ(array.find(&absent, &position, 0, 0, NO_POSITION), nullptr);
    EXPECT_EQ(position, 4u);
}

TEST(SortedArray, BuiltInModesOrderSignedUnsignedAndBytes) {
    struct ModeCase {
        std::uint32_t mode;
        std::vector<std::uint32_t> inserted;
        std::vector<std::uint32_t> sorted;
    };
    const std::uint32_t minus1 = 0xFFFFFFFFu, intMin = 0x80000000u;
    std::vector<ModeCase> cases = {
        {MODE_INT32, {5, minus1, intMin, 0x7FFFFFFF}, {intMin, minus1, 5, 0x7FFFFFFF}},
        {MODE_UINT32, {5, minus1, intMin, 0x7FFFFFFF}, {5, 0x7FFFFFFF, intMin, minus1}},
        {MODE_BYTE, {0x80, 0x7F, 0x01}, {0x01, 0x7F, 0x80}},
    };
    for (const auto& c : cases) {
        SortedArray array(4, 0x80);
        // In byte mode only the first byte is key, so insert copies just that one and the rest of
        // the record stays zero; reading four bytes back gives the value again on a little-endian
        // machine. 0x80 after 0x7F shows bytes compare unsigned.
        array.setKey(0, c.mode == MODE_BYTE ? 1 : 4, static_cast<std::int32_t>(c.mode));
        for (std::uint32_t v : c.inserted) array.insert(&v, nullptr, false);
        std::vector<std::uint32_t> got;
        for (std::uint32_t i = 0; i < array.count(); ++i) {
            std::uint32_t v;
            std::memcpy(&v, array.itemAt(i), 4);
            got.push_back(v);
        }
        EXPECT_EQ(got, c.sorted) << "mode " << c.mode;
    }
}

TEST(SortedArray, RemoveReserveShrinkTruncateAndAppendRange) {
    SortedArray a(4, FLAG_UNSORTED);
    a.setKey(0, 4, -1);
    for (std::uint32_t v : {1u, 2u, 3u, 4u}) a.insert(&v, nullptr, false);
    a.removeAt(1);
    ASSERT_EQ(a.count(), 3u);
    std::uint32_t v;
    std::memcpy(&v, a.itemAt(1), 4);
    EXPECT_EQ(v, 3u);
    EXPECT_TRUE(a.reserve(50));
    EXPECT_EQ(a.capacity(), 50u);
    a.shrinkToFit(0);
    EXPECT_EQ(a.capacity(), 3u);
    // The argument is how many records to drop from the end, and the result how many are left: 3 -
    // 1 = 2. Asking for more than there are empties the array.
    EXPECT_EQ(a.truncate(1), 2u);
    EXPECT_EQ(a.truncate(10), 0u);

    SortedArray source(4, FLAG_UNSORTED);
    // The source has no key part, so each value is written straight into the slot insert returns.
    for (std::uint32_t x : {7u, 8u, 9u}) std::memcpy(source.insert(nullptr, nullptr, false), &x, 4);
    SortedArray wide(8, FLAG_UNSORTED);
    // Records of another size give -1, and a start at the source's count gives 1; neither adds
    // anything. A count running past the end is cut short: from index 1, only 8 and 9 are appended
    // to the emptied array.
    EXPECT_EQ(a.appendRange(wide, 0, 1), -1);
    EXPECT_EQ(a.appendRange(source, 3, 1), 1);
    EXPECT_EQ(a.appendRange(source, 1, 10), 0);
    ASSERT_EQ(a.count(), 2u);
    std::memcpy(&v, a.itemAt(1), 4);
    EXPECT_EQ(v, 9u);
}

}  // namespace
}  // namespace krovane::index
