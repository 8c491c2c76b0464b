#pragma once
// ReliefFlowController: the page exchange of one relief flow. Its value is the latest
// response of the backend; it keeps every answer of the flow (newValues), never clearing
// them while it lives.
//
//   build(reliefId)          the first page: current node 0 with the answers kept so far (so
//                            a new REST client restarts the flow without losing them)
//   fetchNextPage(values?)   adds the answers, then asks for the page after the current node;
//                            without a current node no request is sent and the step fails
//   restart()                asks for node 0 again, answers kept
//
// The REST client comes from a holder the owner names (ClientSource, watched in build), so
// that this package knows no feature. Requests hold the client, the answers and the ids by
// value; when two requests overlap, the later one's answer is the one that stays.

#include "relief_flow/relief_flow.h"

#include "kivo_api/kivo_api.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kivo::relief {

using ApiClientPtr = std::shared_ptr<const api::KivoApi>;

// The step that cannot be taken: there is no node to continue from.
class NoCurrentNodeError : public std::logic_error {
public:
    NoCurrentNodeError() : std::logic_error("the relief flow has no current node") {}
};

class ReliefFlowController : public state::AsyncNotifier<ReliefResponse> {
public:
    // Gives the REST client; called in build, where it may watch a holder.
    using ClientSource = std::function<ApiClientPtr(state::Ref&)>;

    explicit ReliefFlowController(ClientSource clientSource);

    QCoro::Task<ReliefResponse> build(const std::int64_t& reliefId);

    // `values` is an assessment screen's answer map ({"<id>": answer} or
    // {"<id>": {"left_value": L, "right_value": R}}); absent or {} adds nothing. An answer
    // map that is not an object throws std::invalid_argument before anything changes.
    QCoro::Task<> fetchNextPage(std::optional<ordered_json> values = std::nullopt);
    void restart();

    std::int64_t reliefId() const { return reliefId_; }
    const ReliefAnswers& newValues() const { return newValues_; }

private:
    friend QCoro::Task<ReliefResponse> requestFirstPage(std::shared_ptr<ReliefFlowController>,
                                                        ApiClientPtr, ReliefAnswers, std::int64_t,
                                                        std::uint64_t);

    ClientSource clientSource_;
    ApiClientPtr client_;  // of the latest build
    std::int64_t reliefId_ = 0;
    ReliefAnswers newValues_;
    std::uint64_t latestRequest_ = 0;
};

// A family of controllers keyed by relief id, kept alive, whose client comes from `source`.
inline std::function<std::shared_ptr<ReliefFlowController>()> reliefFlowControllerFactory(
    ReliefFlowController::ClientSource source) {
    return [source] { return std::make_shared<ReliefFlowController>(source); };
}

}  // namespace kivo::relief
