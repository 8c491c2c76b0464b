#pragma once
// The relief flow as values: the answers collected so far, the node the next request starts
// from, and what the flow page shows for the controller's state. Plain functions; the
// controller (relief_flow_controller.h) applies them.

#include "kivo_api/models/assessments/assessment_models.h"
#include "kivo_api/models/relief/relief_models.h"
#include "kivo_api/resources/relief_resource.h"
#include "platform/record.h"
#include "state/async_value.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace kivo::relief {

using api::ordered_json;
using api::Page;
using api::PageType;
using api::ReliefAnswers;
using api::ReliefResponse;
using ReliefFlowValue = state::AsyncValue<ReliefResponse>;

// An answer as it is kept and sent: a text as it is; an object as "{key: value, ...}" in its
// key order, so a two-sided answer reads "{left_value: L, right_value: R}"; a list as
// "[a, b]"; a number, boolean or null as its JSON text.
std::string answerText(const ordered_json& value);

// The answers after a screen's answer map ({"<id>": answer, ...}): each entry under its key,
// replacing an earlier answer with the same key. Null or {} adds nothing; anything but an
// object throws std::invalid_argument and changes nothing.
ReliefAnswers withAnswers(ReliefAnswers answers, const ordered_json& values);

// The answer map of an assessment screen's submission values.
inline ordered_json answerMap(const api::AssessmentValues& values) {
    return api::assessmentValuesToJson(values);
}

// The node the next request starts from: the node of the last response received, which a
// loading or failed state keeps as its previous data. Absent before any response and after
// the flow has ended.
std::optional<std::int64_t> currentNode(const ReliefFlowValue& value);

// What the flow page shows.
enum class ReliefScreen { loading, error, assessment, prescription, infographic, success };
BOOST_DESCRIBE_ENUM(ReliefScreen, loading, error, assessment, prescription, infographic, success)

struct ReliefFlowView {
    KIVO_RECORD(ReliefFlowView)
    ReliefScreen screen = ReliefScreen::loading;
    // The assessment or prescribed exercise of the page; 0 for the other screens.
    std::int64_t pageId = 0;
    bool operator==(const ReliefFlowView&) const = default;
};
BOOST_DESCRIBE_STRUCT(ReliefFlowView, (), (screen, pageId))

// Loading while any request runs (the page that was shown goes), the error screen after a
// failure, the closing page once the response has no node, else the page's kind. A node
// without a page is not a page the flow can show: the error screen.
ReliefFlowView reliefFlowView(const ReliefFlowValue& value);

}  // namespace kivo::relief
