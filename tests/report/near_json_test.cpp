#include "report/near_json.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "json_layout.h"

namespace krovane::report {
namespace {

// Written a relation at a time, each search's document is the one a dump
// of it whole gives, whether every relation is written, only the first, or
// none (an empty array).
TEST(NearJson, StreamsTheBytesOfTheWholeDocument) {
    const std::string examples = KROVANE_EXAMPLES_DIR;
    const std::vector<std::string> files = {
        examples + "/Collections/classic/starter.hsb", examples + "/Collections/extra/tricky.hsb",
        examples + "/variants.hsb", examples + "/new-levels.hsb"};
    for (const near::NearRelation relation :
         {near::NearRelation::Similar, near::NearRelation::SameBoard,
          near::NearRelation::Reversed}) {
        near::NearSettings settings;
        settings.relation = relation;
        settings.limit = 2;
        const near::NearSearch search = near::searchNearDuplicates(files, settings);
        const std::size_t found =
            relation == near::NearRelation::Similar ? search.pairs.size() : search.groups.size();
        ASSERT_GT(found, 0u);
        for (const std::size_t shown : {SIZE_MAX, std::size_t{1}, std::size_t{0}}) {
            std::string json;
            writeNearJson(search, shown, appendingTo(json));
            testing::expectWholeDocumentLayout(json);
            const nlohmann::json document = nlohmann::json::parse(json);
            const char* array = relation == near::NearRelation::Similar ? "pairs" : "groups";
            EXPECT_EQ(document.at(array).size(), std::min(shown, found));
        }
    }
}

}  // namespace
}  // namespace krovane::report
