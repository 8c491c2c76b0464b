// The dashboard and the directory without a window: which cards the module keys' dashboard
// items show and in what order, their icons' colour, and what each tap pushes.

#include "kivo_components/features/dashboard/dashboard_items.h"
#include "kivo_components/features/dashboard/dashboard_screens.h"
#include "kivo_components/features/directory/directory_screens.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/theme/theme_providers.h"

#include "platform/navigation/navigator.h"

#include <gtest/gtest.h>

using namespace kivo::components;

namespace {

QStringList titlesOf(const DashboardView& view) {
    QStringList out;
    for (const auto& c : view.cards) out << c.title;
    return out;
}

// The container does not own the navigator, only points to it, so the caller has to keep it alive
// longer; the tests declare it first. Without a colour the theme leaves the icons as they are.
std::unique_ptr<kivo::state::Container> containerWith(kivo::platform::Navigator* nav,
                                                      std::vector<std::string> items,
                                                      std::optional<Color> iconsColor = std::nullopt) {
    ModuleKeys keys;
    keys.startingPage = "movement-health-dashboard";
    keys.dashboardItems = std::move(items);
    ColorTheme theme;
    theme.dashboardIconsColor = iconsColor;
    return std::make_unique<kivo::state::Container>(std::vector<kivo::state::Override>{
        moduleKeysManagerProvider.overrideWithState(keys), colorThemeNotifierProvider.overrideWithState(theme),
        navigatorProvider.overrideWithValue(nav)});
}

}  // namespace

TEST(Dashboard, CardsFollowTheFixedOrderWhateverTheItemsSay) {
    // The titles in their fixed order. The last case lists all the ids back to front and still
    // expects this sequence.
    const QStringList all{"Assessments", "Prescriptions", "Session Builder", "Your Sessions", "kivo Health Score"};
    const struct {
        // The items only switch cards on. A repeated id gives one card, and the match is exact: an
        // unknown id, other capitals or a trailing space give none, which leaves "Your Sessions"
        // alone in the case with "minis" twice.
        std::vector<std::string> items;
        QStringList titles;
    } cases[] = {
        {defaultDashboardItems(), all},
        {{"health-score", "assessments"}, {"Assessments", "kivo Health Score"}},
        {{}, {}},
        {{"minis", "minis", "relief", "Health-Score", "health-score "}, {"Your Sessions"}},
        // Only whole ids: a part of one, or nothing at all, shows no card.
        {{"health", "score", "assess", "minis-", "session", "s", ""}, {}},
        {{""}, {}},
        {{"health-score", "minis", "session-builder", "prescriptions", "assessments"}, all},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titlesOf(dashboardView(c.items, std::nullopt)), c.titles) << c.items.size();

    const auto card = dashboardView({"prescriptions"}, std::nullopt).cards.front();
    EXPECT_EQ(card.itemId, "prescriptions");
    EXPECT_EQ(card.description, "See the best exercises for your body, based on your assessment results.");
}

TEST(Dashboard, IconsKeepTheirColoursUnlessTheThemeGivesOne) {
    // Without a theme colour the icons are loaded straight from the resources, so they keep the
    // colours in their files.
    for (const auto& c : dashboardView(defaultDashboardItems(), std::nullopt).cards)
        EXPECT_TRUE(c.iconUrl.startsWith("qrc:/Kivo/assets/icon"))
            << c.iconUrl.toStdString();
    // With a colour, the icon goes through the image provider instead, and the colour is appended
    // as eight hex digits with alpha first: 0xFF112233 becomes "FF112233". The list also fixes
    // which icon belongs to which card.
    const auto painted = dashboardView(defaultDashboardItems(), Color{0xFF112233});
    QStringList urls;
    for (const auto& c : painted.cards) urls << c.iconUrl;
    EXPECT_EQ(urls, (QStringList{"image://kivoicon/assets/icon_assessments.svg?color=FF112233",
                                 "image://kivoicon/assets/icon_prescriptions.svg?color=FF112233",
                                 "image://kivoicon/assets/icon_buildr.svg?color=FF112233",
                                 "image://kivoicon/assets/icon_minis.svg?color=FF112233",
                                 "image://kivoicon/assets/icon-health-score.svg?color=FF112233"}));
}

TEST(Dashboard, EachCardPushesItsPageOnTopOfTheDashboard) {
    kivo::platform::Navigator nav;
    auto c = containerWith(&nav, defaultDashboardItems());
    nav.push(dashboardRoute());
    HealthDashboardModel model;
    // The model gets its cards and its navigator from the container, so it must be attached before
    // the view is read or a card is opened.
    model.setContainer(c.get());
    ASSERT_EQ(model.view().cards.size(), 5);
    const std::pair<const char*, const char*> cases[] = {{"assessments", "assessments"},
                                                         {"prescriptions", "prescriptions"},
                                                         {"session-builder", "session-builder"},
                                                         {"minis", "minis"},
                                                         {"health-score", "health-score"}};
    for (const auto& [item, route] : cases) {
        model.open(QString::fromLatin1(item));
        EXPECT_EQ(nav.routeNames(), (QStringList{"movement-health-dashboard", route})) << item;
        // Returns to the dashboard. Without it the pages would pile up and the next comparison
        // would find three names instead of two.
        nav.pop();
    }
    // Ids that belong to no card, the empty one included, are ignored: nothing is pushed and the
    // dashboard stays on top.
    for (const char* notACard : {"relief", "health", "minis-", ""}) {
        model.open(QString::fromLatin1(notACard));
        EXPECT_EQ(nav.routeNames(), QStringList{"movement-health-dashboard"}) << notACard;
    }
    EXPECT_EQ(findDashboardItem("health"), nullptr);
    EXPECT_EQ(findDashboardItem(""), nullptr);
}

TEST(Dashboard, FollowsTheHostsItemsAndOpensOnlyShownCards) {
    kivo::platform::Navigator nav;
    auto c = containerWith(&nav, {"assessments"}, Color{0xFF00FF00});
    nav.push(dashboardRoute());
    HealthDashboardModel model;
    model.setContainer(c.get());
    EXPECT_EQ(titlesOf(model.view()), QStringList{"Assessments"});
    // The id is a known card, but it is not among the items shown, so opening it must push
    // nothing.
    model.open(QStringLiteral("health-score"));  // enabled by nobody
    EXPECT_EQ(nav.routeNames(), QStringList{"movement-health-dashboard"});

    ModuleKeysUpdate update;
    // The update names health-score first, yet the cards come out in the fixed order, with "Your
    // Sessions" ahead of it.
    update.dashboardItems = ordered_json::array({"health-score", "minis"});
    c->read(moduleKeysManagerProvider.notifier()).updateModuleKeys(update);
    // The same model shows the new cards without being attached again, so it follows the keys.
    EXPECT_EQ(titlesOf(model.view()), (QStringList{"Your Sessions", "kivo Health Score"}));
    // The same call was refused above; it now pushes the page because the update has made the card
    // visible.
    model.open(QStringLiteral("health-score"));
    EXPECT_EQ(nav.routeNames(), (QStringList{"movement-health-dashboard", "health-score"}));
}

TEST(Directory, CardsPushTheirListsOnTopOfTheDirectory) {
    kivo::platform::Navigator nav;
    auto c = containerWith(&nav, {});
    // The directory is pushed first, so each check shows that a card adds its list on top of it
    // and does not replace it.
    nav.push(directoryRoute());
    DirectoryModel model;
    model.setContainer(c.get());
    model.openAssessments();
    EXPECT_EQ(nav.routeNames(), (QStringList{"directory", "assessments"}));
    // Removes the assessments page, so the second card also starts from the directory alone.
    nav.pop();
    model.openPrescriptions();
    EXPECT_EQ(nav.routeNames(), (QStringList{"directory", "prescriptions"}));
}
