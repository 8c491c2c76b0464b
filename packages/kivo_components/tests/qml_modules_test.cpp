// The QML modules of the package: every route finds its screen in its feature area's module,
// and a feature's types are only in reach of QML that imports that module.
#include "kivo_components/kivo_components.h"
#include "kivo_components/routing/routes.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using kivo::components::makeRoute;
using kivo::components::routeTable;
using kivo::components::unavailableScreenUrl;

// Compiles QML (resolving every type it names) without creating it; its errors, "" if none.
QString compileErrors(QQmlEngine& engine, const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/kivo_test/Snippet.qml")));
    return component.isError() ? component.errorString() : QString();
}

class QmlModules : public ::testing::Test {
protected:
    QmlModules() { kivo::components::prepareEngine(engine); }
    QQmlEngine engine;
};

// Every row, without exception: a row naming a file the resources lack would draw the
// unavailable screen in its place.
TEST_F(QmlModules, EveryRouteOfTheTableFindsAndCompilesItsOwnScreen) {
    ASSERT_FALSE(routeTable().empty());
    for (const auto& entry : routeTable()) {
        SCOPED_TRACE(entry.name.toStdString());
        const auto route = makeRoute(entry.name);
        ASSERT_TRUE(route);
        EXPECT_NE(route->componentUrl.toStdString(), unavailableScreenUrl().toStdString());
        const QUrl url(route->componentUrl);
        ASSERT_EQ(url.scheme(), QStringLiteral("qrc"));
        EXPECT_TRUE(url.path().endsWith(QLatin1Char('/') + entry.qmlPath)) << url.path().toStdString();
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << url.path().toStdString();
        QQmlComponent component(&engine, url);
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    }
}

// Each feature area's screens live in their own module: a route's URL names it.
TEST_F(QmlModules, FeatureScreensAreInTheModuleOfTheirArea) {
    const struct {
        const char* route;
        const char* moduleDir;
    } cases[] = {
        {"assessments", "/Kivo/Assessments/"},
        {"assessment-series", "/Kivo/Assessments/"},
        {"assessment-info", "/Kivo/Assessments/"},
        {"prescriptions", "/Kivo/Prescriptions/"},
        {"prescription-preview", "/Kivo/Prescriptions/"},
        {"relief-flow", "/Kivo/Relief/"},
        {"session-builder", "/Kivo/Workout/"},
        {"workout-session-screen", "/Kivo/Workout/"},
        {"health-score", "/Kivo/HealthScore/"},
        {"splash-page", "/Kivo/Hubs/"},
        {"directory", "/Kivo/Hubs/"},
        {"movement-health-dashboard", "/Kivo/Hubs/"},
    };
    for (const auto& c : cases) {
        const auto route = makeRoute(QString::fromLatin1(c.route));
        ASSERT_TRUE(route) << c.route;
        EXPECT_NE(route->componentUrl.toStdString(), unavailableScreenUrl().toStdString()) << c.route;
        EXPECT_TRUE(QUrl(route->componentUrl).path().startsWith(QLatin1String(c.moduleDir)))
            << c.route << ": " << route->componentUrl.toStdString();
    }
}

// The common module offers no feature's types; the feature's module does, and brings none of
// another feature's.
TEST_F(QmlModules, AFeaturesTypesAreOnlyInReachThroughItsModule) {
    const QString common = compileErrors(engine, "import QtQuick\nimport Kivo\nAssessmentInputContent {}\n");
    EXPECT_TRUE(common.contains(QLatin1String("AssessmentInputContent is not a type"))) << common.toStdString();
    EXPECT_EQ(compileErrors(engine, "import QtQuick\nimport Kivo\nimport Kivo.Assessments\n"
                                    "AssessmentInputContent {}\n"),
              QString());
    const QString other = compileErrors(engine, "import QtQuick\nimport Kivo\nimport Kivo.Workout\n"
                                                "AssessmentInputContent {}\n");
    EXPECT_TRUE(other.contains(QLatin1String("AssessmentInputContent is not a type"))) << other.toStdString();
    // Shared widgets stay in reach of every feature.
    EXPECT_EQ(compileErrors(engine, "import QtQuick\nimport Kivo\nShadowedText { fitWidth: true }\n"), QString());
}

}  // namespace
