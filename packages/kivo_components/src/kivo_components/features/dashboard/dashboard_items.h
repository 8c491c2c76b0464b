#pragma once
// The dashboard's cards: the five features it knows, in their fixed order, each shown only
// when the module keys' dashboard items name its id exactly.

#include "kivo_components/theme/color_theme.h"

#include "platform/navigation/route.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

namespace kivo::components {

struct DashboardItem {
    std::string id;         // as the host names it in "dashboard_items"
    std::string icon;       // asset path
    std::string title;
    std::string description;
    platform::Route (*route)();  // the page a tap opens
    bool operator==(const DashboardItem&) const = default;
};

// All five, in the order they are shown.
const std::vector<DashboardItem>& dashboardItemTable();

// The items of the table whose id the list holds; the list's order, unknown ids and repeats
// do not matter.
std::vector<DashboardItem> shownDashboardItems(const std::vector<std::string>& ids);

// The item of the table with this id, or null.
const DashboardItem* findDashboardItem(const std::string& id);

// One card.
struct DashboardCardView {
    Q_GADGET
    QML_VALUE_TYPE(dashboardCardView)
    Q_PROPERTY(QString itemId MEMBER itemId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString iconUrl MEMBER iconUrl)

public:
    QString itemId{};
    QString title{};
    QString description{};
    // The icon painted in dashboardIconsColor when the theme gives one, else as drawn.
    QString iconUrl{};
    bool operator==(const DashboardCardView&) const = default;
};

struct DashboardView {
    Q_GADGET
    QML_VALUE_TYPE(dashboardView)
    Q_PROPERTY(QList<kivo::components::DashboardCardView> cards MEMBER cards)

public:
    QList<DashboardCardView> cards{};  // in the table's order
    bool operator==(const DashboardView&) const = default;
};

DashboardView dashboardView(const std::vector<std::string>& ids, std::optional<Color> iconsColor);

}  // namespace kivo::components

#include "state/container.h"

namespace kivo::components {

// The dashboard of the moment: the module keys' dashboard items and the theme's
// dashboardIconsColor, each watched alone.
DashboardView buildDashboardView(state::Ref& ref);

inline const state::Provider<DashboardView> dashboardViewProvider{"dashboardViewProvider",
                                                                  buildDashboardView};

}  // namespace kivo::components
