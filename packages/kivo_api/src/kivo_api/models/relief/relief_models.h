#pragma once
// Wire records of the relief endpoint: the page the backend chooses next, and where the flow
// stands after it.

#include "kivo_api/json_read.h"
#include "kivo_api/json_record.h"
#include "platform/record.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

namespace kivo::api {

enum class PageType { assessment, prescription, infographic };
BOOST_DESCRIBE_ENUM(PageType, assessment, prescription, infographic)

// "Assessment", "Prescription", "Infographic".
const char* pageTypeJsonValue(PageType type);
// Exactly those texts (letter case included); anything else throws JsonReadError.
PageType pageTypeFromJson(const ordered_json& value);
inline PageType jsonValueFrom(const ordered_json& value, std::type_identity<PageType>) {
    return pageTypeFromJson(value);
}
inline ordered_json toJsonValue(PageType type) { return pageTypeJsonValue(type); }
// "PageType.assessment", ...
std::string pageTypeText(PageType type);
// The text form inside records (found by argument-dependent lookup).
inline void appendText(std::ostringstream& os, const PageType& type) { os << pageTypeText(type); }

struct Page {
    KIVO_RECORD(Page)
    PageType type = PageType::assessment;
    std::int64_t id = 0;  // the assessment or prescribed exercise shown

    static Page fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const Page&) const = default;
};
BOOST_DESCRIBE_STRUCT(Page, (), (type, id))

struct ReliefResponse {
    KIVO_RECORD(ReliefResponse)
    // Where the flow stands after this page; absent once the flow has ended.
    std::optional<std::int64_t> nodeId{};
    std::optional<Page> page{};

    static ReliefResponse fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const ReliefResponse&) const = default;
};
BOOST_DESCRIBE_STRUCT(ReliefResponse, (), (nodeId, page))

}  // namespace kivo::api
