#include "kivo_components/features/dashboard/dashboard_screens.h"

#include "kivo_components/routing/navigation_holders.h"

#include <algorithm>

namespace kivo::components {

HealthDashboardModel::~HealthDashboardModel() { unbind(); }

void HealthDashboardModel::bind() {
    watch(dashboardViewProvider, [this](const DashboardView& next) {
        if (next == view_) return;
        view_ = next;
        emit viewChanged();
    });
}

void HealthDashboardModel::open(const QString& itemId) {
    if (!isBound()) return;
    // Only a card that is shown: a late tap after the host removed it opens nothing.
    const bool shown = std::any_of(view_.cards.begin(), view_.cards.end(), [&](const DashboardCardView& c) {
        return c.itemId == itemId;
    });
    const DashboardItem* item = findDashboardItem(itemId.toStdString());
    if (!shown || !item) return;
    if (auto* nav = navigatorOf(*container())) nav->push(item->route());
}

}  // namespace kivo::components
