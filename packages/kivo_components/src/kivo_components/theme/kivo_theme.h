#pragma once
// The theme as QML sees it: KivoTheme.<member> in any QML file of the module. It is an
// attached object, so each item finds the theme of its own module through its context's
// state container (kivoThemeProvider holds one per container); two modules in one process
// have two themes. MyApp calls apply() whenever the palette, the text theme or the app-wide
// keys change; every binding on a KivoTheme property then re-evaluates (one `changed` signal
// notifies them all). QML that runs without a module (the gallery, component tests without a
// container) gets a theme of its engine's own, with the defaults.

#include "kivo_components/theme/box_shadow.h"
#include "kivo_components/theme/app_theme.h"
#include "kivo_components/theme/theme_values.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QSet>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

namespace kivo::components {

QColor toQColor(Color c);
// A role's style as a font: loaded family, pixel size (the base size when unset), weight.
QFont toQFont(const TextStyle& style, const std::string& role);

class KivoTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KivoTheme is reached as KivoTheme.<member>, the theme of the item's module")
    QML_ATTACHED(kivo::components::KivoTheme)

    // The 42 palette fields: colours as color, the two flags as bool, ctaButtonRadius as a
    // number; absent optional fields are undefined in QML.
    Q_PROPERTY(kivo::components::ThemeColors colors READ themeColors NOTIFY changed)
    // The 15 text roles, as font values (family, pixelSize, weight).
    Q_PROPERTY(kivo::components::ThemeFonts fonts READ themeFonts NOTIFY changed)
    Q_PROPERTY(bool hideDropShadow READ hideDropShadow NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    // App-wide derived values.
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius NOTIFY changed)
    Q_PROPERTY(QVariantMap colorScheme READ colorScheme NOTIFY changed)
    Q_PROPERTY(QColor appBarColor READ appBarColor NOTIFY changed)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY changed)
    Q_PROPERTY(QFont appBarTitleFont READ appBarTitleFont NOTIFY changed)
    Q_PROPERTY(qreal buttonWidth READ buttonWidth CONSTANT)
    Q_PROPERTY(qreal buttonHeight READ buttonHeight CONSTANT)
    Q_PROPERTY(qreal buttonElevation READ buttonElevation NOTIFY changed)
    Q_PROPERTY(QFont buttonFont READ buttonFont NOTIFY changed)
    Q_PROPERTY(QColor buttonForeground READ buttonForeground NOTIFY changed)
    Q_PROPERTY(QColor buttonBackground READ buttonBackground NOTIFY changed)
    Q_PROPERTY(QColor buttonDisabledForeground READ buttonDisabledForeground NOTIFY changed)
    Q_PROPERTY(QColor buttonDisabledBackground READ buttonDisabledBackground NOTIFY changed)
    Q_PROPERTY(QColor outlinedBorderColor READ outlinedBorderColor NOTIFY changed)
    // The corner radii 10, 20 and 50.
    Q_PROPERTY(qreal smallRadius READ smallRadius CONSTANT)
    Q_PROPERTY(qreal mediumRadius READ mediumRadius CONSTANT)
    Q_PROPERTY(qreal bigRadius READ bigRadius CONSTANT)
    // No shadow (what KivoShadow draws nothing for).
    Q_PROPERTY(kivo::components::BoxShadow noShadow READ noShadow CONSTANT)
    // Host keys whose values were unusable in the last applyHostTheme (they took defaults).
    Q_PROPERTY(QStringList faultyKeys READ faultyKeys NOTIFY changed)

public:
    explicit KivoTheme(QObject* parent = nullptr);

    // The theme of the module whose QML created `object`.
    static KivoTheme* qmlAttachedProperties(QObject* object);

    void apply(const ColorTheme& colors, const TextTheme& text, const std::string& primaryColor,
               bool isAppBarTransparent, const std::string& fontFamily);
    const ColorTheme& colorTheme() const { return colors_; }
    const AppTheme& appTheme() const { return app_; }

    // Builds palette and text theme from host maps (per-field fallback) and applies them.
    // For the gallery and tests; the spine reads the maps through its holders instead.
    Q_INVOKABLE void applyHostTheme(const QVariant& colors, const QVariant& textStyles,
                                    const QString& primaryColor = QStringLiteral("#3E66B9"),
                                    bool isAppBarTransparent = false,
                                    const QString& fontFamily = QStringLiteral("Montserrat"));
    // Back to the defaults palette and text theme.
    Q_INVOKABLE void reset();

    // "image://kivoicon/<asset>?color=AARRGGBB": the SVG asset painted in one colour.
    Q_INVOKABLE static QString iconUrl(const QString& asset, const QColor& color);
    // "qrc:/Kivo/<asset>": a plain asset (pictures, audio).
    Q_INVOKABLE static QString assetUrl(const QString& asset);
    // "image://kivoasset/<asset>": a picture asset decoded without asking the format plugins
    // (the splash's logo).
    Q_INVOKABLE static QString pictureUrl(const QString& asset);
    // An optional colour of `colors` when the host set it, else the fallback:
    // KivoTheme.colorOr(KivoTheme.colors.assessmentLabelMedium, KivoTheme.colors.assessments).
    Q_INVOKABLE static QColor colorOr(const QVariant& optionalColor, const QColor& fallback);
    // A shadow for KivoShadow: its colour, offset, blur radius and spread.
    Q_INVOKABLE static kivo::components::BoxShadow shadow(const QColor& color, qreal dx, qreal dy, qreal blur,
                                                          qreal spread = 0) {
        return BoxShadow{color, dx, dy, blur, spread};
    }
    static BoxShadow noShadow() { return {}; }
    // A font with another weight (keeps the binding on `fonts`).
    Q_INVOKABLE static QFont withWeight(const QFont& font, int weight);
    // The font at a smaller pixel size, for one word that would not fit its line otherwise.
    Q_INVOKABLE static QFont withPixelSize(const QFont& font, int pixelSize);

    // The same by field and role name (absent optional fields are missing).
    QVariantMap colors() const { return colorMap_; }
    QVariantMap fonts() const { return fontMap_; }
    const ThemeColors& themeColors() const { return themeColors_; }
    const ThemeFonts& themeFonts() const { return themeFonts_; }
    bool hideDropShadow() const { return colors_.hideDropShadow; }
    QColor textColor() const { return toQColor(app_.textColor); }
    QString fontFamily() const { return fontFamily_; }
    QColor primaryColor() const { return toQColor(app_.primary); }
    qreal radius() const { return app_.radius; }
    QVariantMap colorScheme() const;
    QColor appBarColor() const { return toQColor(app_.appBarBackground); }
    QColor appBarForeground() const { return toQColor(app_.appBarForeground); }
    QFont appBarTitleFont() const { return toQFont(app_.appBarTitleStyle, "labelMedium"); }
    qreal buttonWidth() const { return app_.buttonWidth; }
    qreal buttonHeight() const { return app_.buttonHeight; }
    qreal buttonElevation() const { return app_.buttonElevation; }
    QFont buttonFont() const { return toQFont(app_.buttonTextStyle, "labelLarge"); }
    QColor buttonForeground() const { return toQColor(app_.buttonForeground); }
    QColor buttonBackground() const { return toQColor(app_.buttonBackground); }
    QColor buttonDisabledForeground() const { return toQColor(app_.buttonDisabledForeground); }
    QColor buttonDisabledBackground() const { return toQColor(app_.buttonDisabledBackground); }
    QColor outlinedBorderColor() const { return toQColor(app_.outlinedBorder); }
    qreal smallRadius() const;
    qreal mediumRadius() const;
    qreal bigRadius() const;
    QStringList faultyKeys() const { return faultyKeys_; }
    // Loads the font of every text role, one a turn of the event loop, so that the first
    // screen after the splash does not load them all while it makes its texts. A turn takes
    // a fraction of a millisecond: an answer arriving meanwhile waits for one font at most.
    void prepareFonts();

signals:
    void changed();

private:
    void rebuildMaps();

    ColorTheme colors_;
    TextTheme text_;
    AppTheme app_;
    QString fontFamily_ = QStringLiteral("Montserrat");
    QVariantMap colorMap_;
    QVariantMap fontMap_;
    ThemeColors themeColors_;
    ThemeFonts themeFonts_;
    QStringList faultyKeys_;
    QList<QFont> fontsToPrepare_;
    QSet<QString> preparedFonts_;
    bool preparing_ = false;
    void prepareNextFont();
};

}  // namespace kivo::components
