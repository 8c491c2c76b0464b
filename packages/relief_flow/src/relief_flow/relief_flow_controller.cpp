#include "relief_flow/relief_flow_controller.h"

#include "kivo_api/resources/relief_resource.h"

namespace kivo::relief {

QCoro::Task<ReliefResponse> requestFirstPage(std::shared_ptr<ReliefFlowController> self,
                                             ApiClientPtr client, ReliefAnswers answers,
                                             std::int64_t reliefId, std::uint64_t request) {
    ReliefResponse response = co_await client->reliefResource().nextPage(answers, 0, reliefId);
    // A step taken while this request ran, and already answered, is the later state.
    if (request != self->latestRequest_ && self->mounted()) {
        const ReliefFlowValue& now = self->state();
        if (!now.isLoading() && now.hasData()) {
            ReliefResponse later = *now.dataOrNull();
            co_return later;
        }
    }
    co_return response;
}

ReliefFlowController::ReliefFlowController(ClientSource clientSource)
    : clientSource_(std::move(clientSource)) {}

QCoro::Task<ReliefResponse> ReliefFlowController::build(const std::int64_t& reliefId) {
    reliefId_ = reliefId;
    state::Ref r = ref();
    client_ = clientSource_(r);
    const std::uint64_t request = ++latestRequest_;
    auto self = std::static_pointer_cast<ReliefFlowController>(shared_from_this());
    return requestFirstPage(std::move(self), client_, newValues_, reliefId, request);
}

QCoro::Task<> ReliefFlowController::fetchNextPage(std::optional<ordered_json> values) {
    auto keep = guard();
    if (!mounted()) co_return;
    if (values) {
        ReliefAnswers merged = withAnswers(newValues_, *values);
        newValues_ = std::move(merged);
    }
    const ReliefFlowValue previous = state();
    const std::optional<std::int64_t> node = currentNode(previous);
    // Loading with the response kept: the page shown goes until the next one arrives.
    const ReliefFlowValue loading = previous.asReloading();
    setState(loading);
    const std::uint64_t request = ++latestRequest_;
    if (!node || !client_) {
        setState(loading.withError(std::make_exception_ptr(NoCurrentNodeError())));
        co_return;
    }
    // The request's inputs live in this frame: the client may be replaced meanwhile.
    const ApiClientPtr client = client_;
    const ReliefAnswers answers = newValues_;
    const std::int64_t reliefId = reliefId_;
    std::optional<ReliefResponse> response;
    std::exception_ptr failure;
    try {
        response = co_await client->reliefResource().nextPage(answers, *node, reliefId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!mounted() || request != latestRequest_) co_return;
    if (failure)
        setState(state().withError(failure));
    else
        setData(std::move(*response));
}

void ReliefFlowController::restart() {
    if (!mounted()) return;
    ref().invalidateSelf();
}

}  // namespace kivo::relief
