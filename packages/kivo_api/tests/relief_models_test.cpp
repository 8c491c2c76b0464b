#include "kivo_api/models/relief/relief_models.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kivo::api;

namespace {
std::string readFailure(const std::string& text) {
    try {
        ReliefResponse::fromJson(ordered_json::parse(text));
        return "";
    } catch (const JsonReadError& e) {
        return e.what();
    }
}
}  // namespace

TEST(ReliefJson, EndOfTheFlowReadsWithNeitherNodeNorPage) {
    for (const char* text : {R"({"node_id": null, "page": null})", "{}"}) {
        EXPECT_EQ(ReliefResponse::fromJson(ordered_json::parse(text)), ReliefResponse{}) << text;
    }
}

TEST(ReliefJson, NodeWithAPrescriptionPage) {
    const auto r = ReliefResponse::fromJson(
        ordered_json::parse(R"({"node_id": 7, "page": {"type": "Prescription", "id": 12}})"));
    EXPECT_EQ(r, (ReliefResponse{.nodeId = 7, .page = Page{PageType::prescription, 12}}));
    EXPECT_EQ(r.toJson().dump(), R"({"node_id":7,"page":{"type":"Prescription","id":12}})");
    EXPECT_EQ(ReliefResponse{}.toJson().dump(), R"({"node_id":null,"page":null})");
}

TEST(ReliefJson, PageTypesAreExactTexts) {
    for (auto type : {PageType::assessment, PageType::prescription, PageType::infographic}) {
        const ordered_json page = Page{type, 3}.toJson();
        EXPECT_EQ(Page::fromJson(page), (Page{type, 3}));
    }
    EXPECT_EQ(pageTypeText(PageType::infographic), "PageType.infographic");
    EXPECT_EQ(kivo::platform::toText(Page{PageType::assessment, 10}),
              "Page(type: PageType.assessment, id: 10)");
}

TEST(ReliefJson, ReadFailures) {
    EXPECT_EQ(readFailure(R"({"node_id": 1, "page": {"type": "prescription", "id": 1}})"),
              "Key \"page.type\" has an unknown value \"prescription\"");
    EXPECT_EQ(readFailure(R"({"node_id": 1, "page": {"type": "Video", "id": 1}})"),
              "Key \"page.type\" has an unknown value \"Video\"");
    EXPECT_EQ(readFailure(R"({"node_id": 1, "page": {"type": null, "id": 1}})"),
              "Missing required key \"page.type\"");
    EXPECT_EQ(readFailure(R"({"node_id": 1, "page": {"type": "Assessment", "id": "1"}})"),
              "Key \"page.id\" must be an integer, found string");
    EXPECT_EQ(readFailure(R"({"node_id": "1"})"), "Key \"node_id\" must be an integer, found string");
    EXPECT_EQ(readFailure(R"({"page": [1]})"), "page: Expected a JSON object, found array");
}
