#pragma once
// The relief flow's holders.
//
//   reliefFlowControllerProvider(reliefId)  the flow (ReliefFlowController), kept alive: the
//                                           same relief id opened again shows where it was
//                                           left; restarts at node 0 when the REST client is
//                                           replaced
//   reliefFlowViewProvider(reliefId)        what the flow page shows (ReliefFlowView)

#include "relief_flow/relief_flow_controller.h"

#include "state/container.h"

#include <cstdint>

namespace kivo::components {

using relief::ReliefFlowController;
using relief::ReliefFlowView;

// The controllers' REST client: apiClientProvider, watched.
relief::ApiClientPtr reliefApiClient(state::Ref& ref);

inline const state::AsyncNotifierProviderFamily<ReliefFlowController, std::int64_t>
    reliefFlowControllerProvider{"reliefFlowControllerProvider",
                                 relief::reliefFlowControllerFactory(reliefApiClient),
                                 {.keepAlive = true}};

inline const state::ProviderFamily<std::int64_t, ReliefFlowView> reliefFlowViewProvider{
    "reliefFlowViewProvider", [](state::Ref& ref, const std::int64_t& reliefId) {
        return relief::reliefFlowView(ref.watch(reliefFlowControllerProvider(reliefId)));
    }};

}  // namespace kivo::components
