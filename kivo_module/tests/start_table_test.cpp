#include "kivo_module/start_table.h"

#include <gtest/gtest.h>

using kivo::module::startRouteFor;

TEST(StartTable, PagesOpenTheirScreens) {
    struct Case {
        std::string page;
        std::optional<std::int64_t> assessmentId, reliefId;
        QString route;
    };
    const Case cases[] = {
        {"splash-page", {}, {}, "splash-page"},
        {"assessments", {}, {}, "assessments"},
        {"assessment", 12, {}, "assessment"},
        {"assessment", {}, 5, "empty-keys"},
        {"prescriptions", {}, {}, "prescriptions"},
        {"session-builder", {}, {}, "session-builder"},
        {"minis", {}, {}, "minis"},
        {"workout", {}, {}, "buildr-session-loading"},
        {"movement-health-dashboard", {}, {}, "movement-health-dashboard"},
        {"relief", {}, 4, "relief"},
        {"relief", 4, {}, "empty-keys"},
        // Anything else, other letter case included, opens the directory.
        {"Assessments", {}, {}, "directory"},
        {"", {}, {}, "directory"},
        {"health-score", {}, {}, "directory"},
        {"directory", {}, {}, "directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startRouteFor(c.page, c.assessmentId, c.reliefId).routeName, c.route) << c.page;
    EXPECT_EQ(startRouteFor("assessment", 12, {}).arguments.value("assessmentId").toLongLong(), 12);
    EXPECT_EQ(startRouteFor("relief", {}, 4).arguments.value("reliefId").toLongLong(), 4);
}
