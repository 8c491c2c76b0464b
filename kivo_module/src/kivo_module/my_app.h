#pragma once
// MyApp: derives the app-wide theme from the module keys and owns the navigator, which is
// rebuilt, with the first screen of the start table, whenever the starting page changes.

#include "kivo_components/theme/color_theme.h"
#include "kivo_components/theme/text_theme.h"

#include "platform/navigation/navigator.h"

#include "state/container.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

namespace kivo::module {

// What MyApp rebuilds from: selected fields of the module keys and the two themes.
struct AppInputs {
    KIVO_RECORD(AppInputs)
    std::string startingPage;
    std::optional<std::int64_t> assessmentId;
    std::optional<std::int64_t> reliefId;
    bool isAppBarTransparent = false;
    std::string primaryColor;
    std::string fontFamily;
    components::ColorTheme colorTheme;
    components::TextTheme textTheme;
    bool operator==(const AppInputs&) const = default;
};

AppInputs buildAppInputs(state::Ref& ref);

inline const state::Provider<AppInputs> myAppProvider{"myAppProvider", buildAppInputs};

class MyApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(kivo::platform::Navigator* navigator READ navigator NOTIFY navigatorChanged)
    Q_PROPERTY(QString navigatorKey READ navigatorKey NOTIFY navigatorChanged)
public:
    explicit MyApp(state::Container& container, QObject* parent = nullptr);
    ~MyApp() override;

    // The one locale the module supports: English (United States). The module's QML engine
    // takes it as its UI language.
    static QList<QLocale> supportedLocales() { return {QLocale(QLocale::English, QLocale::UnitedStates)}; }

    platform::Navigator* navigator() const { return navigator_; }
    QString navigatorKey() const { return key_; }

signals:
    void navigatorChanged();

private:
    void rebuild(const AppInputs& inputs);

    state::Container& container_;
    state::Subscription subscription_;
    QPointer<platform::Navigator> navigator_;
    QString key_;
};

}  // namespace kivo::module
