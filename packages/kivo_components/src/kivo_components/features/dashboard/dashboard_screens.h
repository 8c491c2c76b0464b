#pragma once
// The C++ side of the dashboard (route "movement-health-dashboard", HealthDashboardPage.qml):
// the cards the module keys' dashboard items enable, with their icons in the theme's
// dashboardIconsColor, and open(itemId), which pushes the card's page on top of the dashboard.

#include "kivo_components/features/dashboard/dashboard_items.h"

#include "state/qml_screen.h"

#include <QString>
#include <QtQml/qqmlregistration.h>


namespace kivo::components {

class HealthDashboardModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::DashboardView view READ view NOTIFY viewChanged)

public:
    using ScreenModel::ScreenModel;
    ~HealthDashboardModel() override;

    const DashboardView& view() const { return view_; }

    // A tap on a card: its page on top of the dashboard. Ids that are not shown open nothing.
    Q_INVOKABLE void open(const QString& itemId);

signals:
    void viewChanged();

protected:
    void bind() override;

private:
    DashboardView view_;
};

}  // namespace kivo::components
