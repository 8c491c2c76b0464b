#include "kivo_components/theme/kivo_theme.h"

#include "kivo_components/theme/theme_providers.h"

#include "kivo_components/utils/styles.h"

#include "state/qml_bridge.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QUrl>

#include <boost/mp11.hpp>

#include <cmath>

namespace kivo::components {

namespace {

template <typename T>
QVariant fieldVariant(const T& v) {
    if constexpr (std::is_same_v<T, Color>) {
        return toQColor(v);
    } else if constexpr (std::is_same_v<T, std::optional<Color>>) {
        return v ? QVariant(toQColor(*v)) : QVariant();
    } else if constexpr (std::is_same_v<T, std::optional<double>>) {
        return v ? QVariant(*v) : QVariant();
    } else {
        return QVariant(v);
    }
}

nlohmann::ordered_json toJson(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return nullptr;
    const QJsonDocument doc = QJsonDocument::fromVariant(v);
    if (doc.isNull()) {
        // A scalar: wrap it so that the wrong kind still reaches the reader and is reported.
        const QByteArray text = QJsonDocument(QJsonArray{QJsonValue::fromVariant(v)}).toJson();
        return nlohmann::ordered_json::parse(text.toStdString()).at(0);
    }
    return nlohmann::ordered_json::parse(doc.toJson().toStdString());
}

}  // namespace

QColor toQColor(Color c) {
    return QColor::fromRgba(static_cast<QRgb>(c.argb));
}

QFont toQFont(const TextStyle& style, const std::string& role) {
    QFont f(QString::fromStdString(style.loadedFamily()));
    f.setPixelSize(static_cast<int>(std::lround(style.fontSize.value_or(baseFontSize(role)))));
    f.setWeight(static_cast<QFont::Weight>(style.fontWeight));
    return f;
}

KivoTheme::KivoTheme(QObject* parent) : QObject(parent) {
    app_ = deriveAppTheme(colors_, text_, kDefaultPrimaryColor, false, kDefaultFontFamily);
    rebuildMaps();
}

KivoTheme* KivoTheme::qmlAttachedProperties(QObject* object) {
    KivoTheme* theme = nullptr;
    if (auto* container = state::contextContainer(object)) {
        theme = container->read(kivoThemeProvider);
    } else if (auto* engine = qmlEngine(object)) {
        // No module around this QML: a theme of the engine's own, with the defaults.
        static const QString name = QStringLiteral("kivoThemeWithoutModule");
        theme = engine->findChild<KivoTheme*>(name, Qt::FindDirectChildrenOnly);
        if (!theme) {
            theme = new KivoTheme(engine);
            theme->setObjectName(name);
        }
    }
    // Shared by every item of the module: QML must never take it over.
    if (theme) QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

KivoTheme* makeKivoTheme(state::Ref& ref) {
    // Owned by the container, which outlives every screen of its module.
    return new KivoTheme(ref.container());
}

void KivoTheme::apply(const ColorTheme& colors, const TextTheme& text,
                        const std::string& primaryColor, bool isAppBarTransparent,
                        const std::string& fontFamily) {
    colors_ = colors;
    text_ = text;
    fontFamily_ = QString::fromStdString(fontFamily);
    bool primaryFaulty = false;
    app_ = deriveAppTheme(colors, text, primaryColor, isAppBarTransparent, fontFamily, &primaryFaulty);
    faultyKeys_.removeAll(QStringLiteral("primaryColor"));
    if (primaryFaulty) faultyKeys_.push_back(QStringLiteral("primaryColor"));
    rebuildMaps();
    emit changed();
}

void KivoTheme::applyHostTheme(const QVariant& colors, const QVariant& textStyles,
                                 const QString& primaryColor, bool isAppBarTransparent,
                                 const QString& fontFamily) {
    std::vector<std::string> faults;
    const auto palette = ColorTheme::fromJson(toJson(colors), &faults);
    const auto text = TextTheme::fromJson(toJson(textStyles), fontFamily.toStdString(), &faults);
    faultyKeys_.clear();
    for (const auto& k : faults) faultyKeys_.push_back(QString::fromStdString(k));
    apply(palette, text, primaryColor.toStdString(), isAppBarTransparent, fontFamily.toStdString());
}

void KivoTheme::reset() {
    faultyKeys_.clear();
    apply(ColorTheme{}, TextTheme{}, kDefaultPrimaryColor, false, kDefaultFontFamily);
}

void KivoTheme::prepareFonts() {
    fontsToPrepare_.clear();
    for (const QVariant& v : std::as_const(fontMap_)) fontsToPrepare_.push_back(v.value<QFont>());
    fontsToPrepare_.push_back(appBarTitleFont());
    fontsToPrepare_.push_back(buttonFont());
    if (!preparing_) {
        preparing_ = true;
        QTimer::singleShot(0, this, &KivoTheme::prepareNextFont);
    }
}

void KivoTheme::prepareNextFont() {
    while (!fontsToPrepare_.isEmpty()) {
        const QFont font = fontsToPrepare_.takeFirst();
        if (preparedFonts_.contains(font.key())) continue;
        preparedFonts_.insert(font.key());
        (void)QFontMetricsF(font).height();  // loads its engine
        break;
    }
    if (fontsToPrepare_.isEmpty()) {
        preparing_ = false;
        return;
    }
    QTimer::singleShot(0, this, &KivoTheme::prepareNextFont);
}

void KivoTheme::rebuildMaps() {
    colorMap_.clear();
    boost::mp11::mp_for_each<boost::describe::describe_members<ColorTheme, boost::describe::mod_public>>(
        [&](auto d) {
            const QVariant v = fieldVariant(colors_.*d.pointer);
            if (v.isValid()) colorMap_.insert(QString::fromLatin1(d.name), v);
        });
    fontMap_.clear();
    boost::mp11::mp_for_each<boost::describe::describe_members<TextTheme, boost::describe::mod_public>>(
        [&](auto d) {
            fontMap_.insert(QString::fromLatin1(d.name), toQFont(text_.*d.pointer, d.name));
        });
    themeColors_ = ThemeColors::fromMap(colorMap_);
    themeFonts_ = ThemeFonts::fromMap(fontMap_);
}

QVariantMap KivoTheme::colorScheme() const {
    return {
        {QStringLiteral("primary"), toQColor(app_.primary)},
        {QStringLiteral("onPrimary"), toQColor(app_.onPrimary)},
        {QStringLiteral("secondary"), toQColor(app_.secondary)},
        {QStringLiteral("onSecondary"), toQColor(app_.onSecondary)},
        {QStringLiteral("error"), toQColor(app_.error)},
        {QStringLiteral("onError"), toQColor(app_.onError)},
        {QStringLiteral("background"), toQColor(app_.background)},
        {QStringLiteral("surface"), toQColor(app_.surface)},
        {QStringLiteral("onBackground"), toQColor(app_.onBackground)},
        {QStringLiteral("onSurface"), toQColor(app_.onSurface)},
        {QStringLiteral("scaffoldBackground"), toQColor(app_.scaffoldBackground)},
    };
}

QString KivoTheme::iconUrl(const QString& asset, const QColor& color) {
    return QStringLiteral("image://kivoicon/%1?color=%2")
        .arg(asset, color.name(QColor::HexArgb).mid(1).toUpper());
}

QString KivoTheme::assetUrl(const QString& asset) { return QStringLiteral("qrc:/Kivo/") + asset; }

QString KivoTheme::pictureUrl(const QString& asset) { return QStringLiteral("image://kivoasset/") + asset; }

QColor KivoTheme::colorOr(const QVariant& optionalColor, const QColor& fallback) {
    if (!optionalColor.isValid() || optionalColor.isNull()) return fallback;
    const QColor c = optionalColor.value<QColor>();
    return c.isValid() ? c : fallback;
}

QFont KivoTheme::withWeight(const QFont& font, int weight) {
    QFont f = font;
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont KivoTheme::withPixelSize(const QFont& font, int pixelSize) {
    QFont f = font;
    f.setPixelSize(std::max(1, pixelSize));
    return f;
}

qreal KivoTheme::smallRadius() const { return kSmallBorderRadiusCircular; }
qreal KivoTheme::mediumRadius() const { return kMediumBorderRadiusCircular; }
qreal KivoTheme::bigRadius() const { return kBigBorderRadiusCircular; }

}  // namespace kivo::components
