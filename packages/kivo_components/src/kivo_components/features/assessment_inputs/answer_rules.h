#pragma once
// The rules of the answer screen and its four controls, as plain functions (unit-tested) and
// the QML singleton KivoAnswers that the controls' QML binds to.
//
//   KivoAnswers.controlFor(assessment.assessmentType)   "DropDownValues" | "VideoSliderValues"
//                                                       | "MultipleChoiceValues"
//                                                       | "DiscreteSliderValues" | ""
//   KivoAnswers.topSpacing(H), .controlSpacing(H), .discreteImageSize(H)
//   KivoAnswers.actionView(status, hasAction)           "spinner" | "none" | "button" (status: FormStatus)
//   KivoAnswers.discretePosition(current, count), .discreteAnswer(values, v)
//   KivoAnswers.videoSliderMax(durationMs), .videoSliderAnswer(v)
//   KivoAnswers.dropDownExpansion(values, index, isOpen, selectedId)
//   KivoAnswers.initialChoice(selectedValue), .choiceColumns(videoUrl)
//   KivoAnswers.sliderColors(KivoTheme.colors), .choiceStyle(selected, KivoTheme.colors),
//   KivoAnswers.dropDownBackground(selected, KivoTheme.colors)
// The colour rules take the theme's colour map so that their bindings follow theme changes.

#include "kivo_components/common_widgets/enums.h"
#include "kivo_components/theme/theme_values.h"

#include "kivo_api/models/assessments/assessment_models.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

namespace kivo::components {

// Screens at least this high get the roomier spacings and pictures.
inline constexpr double kTallScreenHeight = 670;

// ---- which control -------------------------------------------------------------------------

// The QML type name of the control that answers an assessment of this type.
QString answerControlFor(api::AssessmentType type);
// The same from the type's name as QML sees it ("dropdown", "videoSlider", ...); "" for any
// other text.
QString answerControlForName(const QString& typeName);

// ---- layout by screen height ---------------------------------------------------------------

double inputTopSpacing(double screenHeight);      // 8, or 32 on a tall screen
double inputControlSpacing(double screenHeight);  // 24, or 36 on a tall screen
QSizeF discreteImageSize(double screenHeight);    // 430 x 280, or 375 x 235 on a short screen

// ---- the bottom action ---------------------------------------------------------------------

enum class ActionView { spinner, none, button };
// While submitting the spinner; otherwise the button when there is an action, else nothing.
// `status` is the FormSubmissionStatus name ("initial", "inProgress", "success", "failure").
ActionView inputActionView(const QString& status, bool hasAction);
ActionView inputActionView(FormSubmissionStatus status, bool hasAction);

// ---- discrete slider -----------------------------------------------------------------------

// The list index shown for a slider value (its integer part, counted from 1), kept inside
// 0 .. count - 1; nothing when there are no values.
std::optional<int> discretePosition(double sliderValue, int count);
// The answer for a release at v: the `value` of value number v (integer part), or nothing
// when v names no value.
std::optional<std::string> discreteAnswer(const std::vector<api::AvailableAssessmentValue>& values,
                                          double v);

// ---- video slider --------------------------------------------------------------------------

// The slider's maximum: the duration in whole seconds (fractions dropped), never negative.
int videoSliderMax(std::int64_t durationMs);
// The whole second a release at v chooses.
std::int64_t videoSliderSecond(double v);
// That second as the answer text.
QString videoSliderAnswer(double v);

// Seeks while the video slider is dragged: at most one outstanding, the last wanted position
// wins (the ones in between are skipped).
class SeekThrottle {
public:
    // The position to seek to now, or none when a seek is outstanding (then `ms` waits,
    // replacing any position already waiting).
    std::optional<std::int64_t> want(std::int64_t ms);
    // The outstanding seek has landed: the waiting position to seek to next, if any.
    std::optional<std::int64_t> landed();
    bool outstanding() const { return outstanding_; }
    // Forget everything (a release seeks on its own).
    void reset() { outstanding_ = false; waiting_.reset(); }

private:
    bool outstanding_ = false;
    std::optional<std::int64_t> waiting_;
};

// ---- drop-down -----------------------------------------------------------------------------

struct DropDownSelection {
    std::optional<std::int64_t> selectedId;
    std::optional<std::string> selectedValue;
    std::optional<std::string> report;  // what to report, when anything
    bool operator==(const DropDownSelection&) const = default;
};
// The expansion callback of panel `index`: opening selects its value and reports it; closing
// reports nothing and keeps the selection. An index out of range changes nothing.
DropDownSelection dropDownExpansion(const std::vector<api::AvailableAssessmentValue>& values,
                                    int index, bool isOpen, DropDownSelection current);

// ---- multiple choice -----------------------------------------------------------------------

// The selection a multiple choice starts with: the one passed in unless it is empty.
std::optional<std::string> initialChoice(const std::optional<std::string>& selectedValue);
// One column without a video, two with one.
int choiceColumns(const QString& videoUrl);

// ---- colours -------------------------------------------------------------------------------

// The theme colours the controls use; unset optional ones are absent.
struct AnswerPalette {
    QColor assessments;
    QColor kivoBlack;
    QColor kivoBeige;
    std::optional<QColor> sliderInputColor;
    std::optional<QColor> sliderInputBackgroundColor;
    std::optional<QColor> sliderInputIconColor;
    std::optional<QColor> assessmentInputButtonActivated;
    std::optional<QColor> assessmentInputButtonDeactivated;
    std::optional<QColor> assessmentInputDropdownActivated;
    std::optional<QColor> assessmentInputDropdownDeactivated;
};
// From the theme's colour map (missing keys are unset colours), or KivoTheme.colors.
AnswerPalette answerPaletteFrom(const QVariantMap& colors);
AnswerPalette answerPaletteFrom(const ThemeColors& colors);

struct SliderColors {
    Q_GADGET
    QML_VALUE_TYPE(answerSliderColors)
    Q_PROPERTY(QColor track MEMBER track)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor handle MEMBER handle)

public:
    QColor track;   // the rest of the track, and the gradient's start (bottom left)
    QColor fill;    // the gradient's end (top right)
    QColor handle;  // the handle's circle
    bool operator==(const SliderColors&) const = default;
};
// Unset colours fall back to F6E0A6 (track) and `assessments` (fill, handle).
SliderColors sliderColors(const AnswerPalette& p);

struct ChoiceStyle {
    Q_GADGET
    QML_VALUE_TYPE(answerChoiceStyle)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor text MEMBER text)
    Q_PROPERTY(int borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor border MEMBER border)

public:
    QColor background;
    QColor text;
    int borderWidth = 0;
    QColor border;
    bool operator==(const ChoiceStyle&) const = default;
};
ChoiceStyle choiceStyle(bool selected, const AnswerPalette& p);

// kivoBeige for every panel while the activated colour is unset; else activated for the
// selected panel and deactivated (or, unset, kivoBeige) for the others.
QColor dropDownBackground(bool selected, const AnswerPalette& p);

// ---- QML -----------------------------------------------------------------------------------

class KivoAnswers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString controlFor(const QString& typeName) { return answerControlForName(typeName); }
    Q_INVOKABLE static qreal topSpacing(qreal h) { return inputTopSpacing(h); }
    Q_INVOKABLE static qreal controlSpacing(qreal h) { return inputControlSpacing(h); }
    Q_INVOKABLE static QSizeF discreteImageSize(qreal h) { return kivo::components::discreteImageSize(h); }
    Q_INVOKABLE static QString actionView(kivo::components::FormStatus::Value status, bool hasAction);
    // -1 when there are no values.
    Q_INVOKABLE static int discretePosition(qreal sliderValue, int count);
    Q_INVOKABLE static int videoSliderMax(qint64 durationMs) { return kivo::components::videoSliderMax(durationMs); }
    Q_INVOKABLE static QString videoSliderAnswer(qreal v) { return kivo::components::videoSliderAnswer(v); }
    // The starting selection, or undefined.
    Q_INVOKABLE static QVariant initialChoice(const QVariant& selectedValue);
    Q_INVOKABLE static int choiceColumns(const QString& videoUrl) { return kivo::components::choiceColumns(videoUrl); }
    Q_INVOKABLE static kivo::components::SliderColors sliderColors(const kivo::components::ThemeColors& colors);
    Q_INVOKABLE static kivo::components::ChoiceStyle choiceStyle(bool selected,
                                                                 const kivo::components::ThemeColors& colors);
    Q_INVOKABLE static QColor dropDownBackground(bool selected, const kivo::components::ThemeColors& colors);
};

}  // namespace kivo::components
