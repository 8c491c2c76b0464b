#pragma once
// The theme's palette and text roles as QML reads them: KivoTheme.colors.<field> (typed; an
// optional colour the host did not set is undefined; KivoTheme.colorOr(colour, fallback)
// picks its fallback, since the 6.4 QML compiler gets `??` wrong on these values) and
// KivoTheme.fonts.<role>. Filled by KivoTheme from ColorTheme and TextTheme.

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

struct ThemeColors {
    Q_GADGET
    QML_VALUE_TYPE(themeColors)
    Q_PROPERTY(QColor kivoBeige MEMBER kivoBeige)
    Q_PROPERTY(QColor kivoNavy MEMBER kivoNavy)
    Q_PROPERTY(QColor kivoBlack MEMBER kivoBlack)
    Q_PROPERTY(QColor kivoGrey MEMBER kivoGrey)
    Q_PROPERTY(QColor prescriptions MEMBER prescriptions)
    Q_PROPERTY(QColor prescriptionsLight MEMBER prescriptionsLight)
    Q_PROPERTY(QColor assessments MEMBER assessments)
    Q_PROPERTY(QColor assessmentsLight MEMBER assessmentsLight)
    Q_PROPERTY(QColor session MEMBER session)
    Q_PROPERTY(QColor sessionLight MEMBER sessionLight)
    Q_PROPERTY(QColor iconsColor MEMBER iconsColor)
    Q_PROPERTY(bool hideDropShadow MEMBER hideDropShadow)
    Q_PROPERTY(bool showAssessmentPreviewCloseIcon MEMBER showAssessmentPreviewCloseIcon)
    Q_PROPERTY(QColor dashboard MEMBER dashboard)
    Q_PROPERTY(QColor dashboardLight MEMBER dashboardLight)
    Q_PROPERTY(QColor healthScore MEMBER healthScore)
    Q_PROPERTY(QColor healthScoreLight MEMBER healthScoreLight)
    Q_PROPERTY(QColor successState MEMBER successState)
    Q_PROPERTY(QVariant healthScoreBackground MEMBER healthScoreBackground)
    Q_PROPERTY(QVariant prescriptionsBackground MEMBER prescriptionsBackground)
    Q_PROPERTY(QVariant dashboardBackground MEMBER dashboardBackground)
    Q_PROPERTY(QVariant dashboardItemsBackground MEMBER dashboardItemsBackground)
    Q_PROPERTY(QVariant dashboardIconsColor MEMBER dashboardIconsColor)
    Q_PROPERTY(QVariant sliderInputColor MEMBER sliderInputColor)
    Q_PROPERTY(QVariant sliderInputBackgroundColor MEMBER sliderInputBackgroundColor)
    Q_PROPERTY(QVariant sliderInputIconColor MEMBER sliderInputIconColor)
    Q_PROPERTY(QVariant ctaButtonRadius MEMBER ctaButtonRadius)
    Q_PROPERTY(QVariant ctaButtonDeactivated MEMBER ctaButtonDeactivated)
    Q_PROPERTY(QVariant ctaButtonActivated MEMBER ctaButtonActivated)
    Q_PROPERTY(QVariant assessmentsItemsBackground MEMBER assessmentsItemsBackground)
    Q_PROPERTY(QVariant assessmentsBackground MEMBER assessmentsBackground)
    Q_PROPERTY(QVariant assessmentInputButtonActivated MEMBER assessmentInputButtonActivated)
    Q_PROPERTY(QVariant assessmentInputButtonDeactivated MEMBER assessmentInputButtonDeactivated)
    Q_PROPERTY(QVariant assessmentInputDropdownActivated MEMBER assessmentInputDropdownActivated)
    Q_PROPERTY(QVariant assessmentInputDropdownDeactivated MEMBER assessmentInputDropdownDeactivated)
    Q_PROPERTY(QVariant assessmentCompleteBackground MEMBER assessmentCompleteBackground)
    Q_PROPERTY(QVariant assessmentLabelMedium MEMBER assessmentLabelMedium)
    Q_PROPERTY(QVariant sessionsBackground MEMBER sessionsBackground)
    Q_PROPERTY(QVariant sessionsItemsBackground MEMBER sessionsItemsBackground)
    Q_PROPERTY(QVariant sessionPreviewInfoBoxBackground MEMBER sessionPreviewInfoBoxBackground)
    Q_PROPERTY(QVariant sessionWorkoutBackground MEMBER sessionWorkoutBackground)
    Q_PROPERTY(QVariant sessionWorkoutCountdown MEMBER sessionWorkoutCountdown)

public:
    QColor kivoBeige{};
    QColor kivoNavy{};
    QColor kivoBlack{};
    QColor kivoGrey{};
    QColor prescriptions{};
    QColor prescriptionsLight{};
    QColor assessments{};
    QColor assessmentsLight{};
    QColor session{};
    QColor sessionLight{};
    QColor iconsColor{};
    bool hideDropShadow{};
    bool showAssessmentPreviewCloseIcon{};
    QColor dashboard{};
    QColor dashboardLight{};
    QColor healthScore{};
    QColor healthScoreLight{};
    QColor successState{};
    QVariant healthScoreBackground{};
    QVariant prescriptionsBackground{};
    QVariant dashboardBackground{};
    QVariant dashboardItemsBackground{};
    QVariant dashboardIconsColor{};
    QVariant sliderInputColor{};
    QVariant sliderInputBackgroundColor{};
    QVariant sliderInputIconColor{};
    QVariant ctaButtonRadius{};
    QVariant ctaButtonDeactivated{};
    QVariant ctaButtonActivated{};
    QVariant assessmentsItemsBackground{};
    QVariant assessmentsBackground{};
    QVariant assessmentInputButtonActivated{};
    QVariant assessmentInputButtonDeactivated{};
    QVariant assessmentInputDropdownActivated{};
    QVariant assessmentInputDropdownDeactivated{};
    QVariant assessmentCompleteBackground{};
    QVariant assessmentLabelMedium{};
    QVariant sessionsBackground{};
    QVariant sessionsItemsBackground{};
    QVariant sessionPreviewInfoBoxBackground{};
    QVariant sessionWorkoutBackground{};
    QVariant sessionWorkoutCountdown{};

    // From the map of KivoTheme (keys = field names; absent optional fields stay undefined).
    static ThemeColors fromMap(const QVariantMap& colors);
    bool operator==(const ThemeColors&) const = default;
};

struct ThemeFonts {
    Q_GADGET
    QML_VALUE_TYPE(themeFonts)
    Q_PROPERTY(QFont displayLarge MEMBER displayLarge)
    Q_PROPERTY(QFont displayMedium MEMBER displayMedium)
    Q_PROPERTY(QFont displaySmall MEMBER displaySmall)
    Q_PROPERTY(QFont headlineLarge MEMBER headlineLarge)
    Q_PROPERTY(QFont headlineMedium MEMBER headlineMedium)
    Q_PROPERTY(QFont headlineSmall MEMBER headlineSmall)
    Q_PROPERTY(QFont titleLarge MEMBER titleLarge)
    Q_PROPERTY(QFont titleMedium MEMBER titleMedium)
    Q_PROPERTY(QFont titleSmall MEMBER titleSmall)
    Q_PROPERTY(QFont bodyLarge MEMBER bodyLarge)
    Q_PROPERTY(QFont bodyMedium MEMBER bodyMedium)
    Q_PROPERTY(QFont bodySmall MEMBER bodySmall)
    Q_PROPERTY(QFont labelLarge MEMBER labelLarge)
    Q_PROPERTY(QFont labelMedium MEMBER labelMedium)
    Q_PROPERTY(QFont labelSmall MEMBER labelSmall)

public:
    QFont displayLarge{};
    QFont displayMedium{};
    QFont displaySmall{};
    QFont headlineLarge{};
    QFont headlineMedium{};
    QFont headlineSmall{};
    QFont titleLarge{};
    QFont titleMedium{};
    QFont titleSmall{};
    QFont bodyLarge{};
    QFont bodyMedium{};
    QFont bodySmall{};
    QFont labelLarge{};
    QFont labelMedium{};
    QFont labelSmall{};

    static ThemeFonts fromMap(const QVariantMap& fonts);
    bool operator==(const ThemeFonts&) const = default;
};

}  // namespace kivo::components
