// The readers' bound on list lengths: every list from the wire, of records or of texts, is
// read up to kMaxListRows elements and refused past it, with the key's path in the text.

#include "kivo_api/json_read.h"

#include <gtest/gtest.h>

using namespace kivo::api;

namespace {

struct Row {
    std::int64_t id = 0;
    static Row fromJson(const ordered_json& j) { return Row{json::readInt(j, "id")}; }
};

struct Holder {
    std::vector<Row> rows;
    static Holder fromJson(const ordered_json& j) { return Holder{json::readList<Row>(j, "rows")}; }
};

ordered_json rows(std::size_t n) {
    ordered_json list = ordered_json::array();
    for (std::size_t i = 0; i < n; ++i) list.push_back({{"id", i}});
    return list;
}

}  // namespace

TEST(ListRows, RecordsAndTextsUpToTheLimitAreReadPastItRefused) {
    EXPECT_EQ(json::readArray<Row>(rows(json::kMaxListRows)).size(), json::kMaxListRows);
    try {
        json::readArray<Holder>(ordered_json::array({{{"rows", rows(json::kMaxListRows + 1)}}}));
        FAIL() << "a list past the limit was read";
    } catch (const JsonReadError& e) {
        EXPECT_STREQ(e.what(), "Too many elements in \"result[0].rows\": 20001, at most 20000 are read");
    }

    ordered_json texts = {{"tags", ordered_json::array()}};
    for (std::size_t i = 0; i < json::kMaxListRows; ++i) texts["tags"].push_back("t");
    EXPECT_EQ(json::readStringList(texts, "tags").size(), json::kMaxListRows);
    texts["tags"].push_back("t");
    EXPECT_THROW(json::readStringList(texts, "tags"), JsonReadError);
}
