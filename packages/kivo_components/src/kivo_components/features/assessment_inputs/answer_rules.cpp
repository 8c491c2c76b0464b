#include "kivo_components/features/assessment_inputs/answer_rules.h"

#include "kivo_components/theme/kivo_theme.h"
#include "state/variant.h"

#include <cmath>
#include <limits>

namespace kivo::components {

using api::AssessmentType;
using api::AvailableAssessmentValue;

QString answerControlFor(AssessmentType type) {
    switch (type) {
    case AssessmentType::dropdown: return QStringLiteral("DropDownValues");
    case AssessmentType::videoSlider: return QStringLiteral("VideoSliderValues");
    case AssessmentType::multipleChoice: return QStringLiteral("MultipleChoiceValues");
    case AssessmentType::discreteSlider: return QStringLiteral("DiscreteSliderValues");
    }
    return {};
}

QString answerControlForName(const QString& typeName) {
    static const std::pair<const char*, AssessmentType> names[] = {
        {"dropdown", AssessmentType::dropdown},
        {"videoSlider", AssessmentType::videoSlider},
        {"multipleChoice", AssessmentType::multipleChoice},
        {"discreteSlider", AssessmentType::discreteSlider},
    };
    for (const auto& [name, type] : names)
        if (typeName == QLatin1String(name)) return answerControlFor(type);
    return {};
}

double inputTopSpacing(double h) { return h >= kTallScreenHeight ? 32 : 8; }
double inputControlSpacing(double h) { return h >= kTallScreenHeight ? 36 : 24; }
QSizeF discreteImageSize(double h) { return h < kTallScreenHeight ? QSizeF(375, 235) : QSizeF(430, 280); }

ActionView inputActionView(const QString& status, bool hasAction) {
    return inputActionView(status == QLatin1String("inProgress") ? FormSubmissionStatus::inProgress
                                                                : FormSubmissionStatus::initial,
                           hasAction);
}

ActionView inputActionView(FormSubmissionStatus status, bool hasAction) {
    if (status == FormSubmissionStatus::inProgress) return ActionView::spinner;
    return hasAction ? ActionView::button : ActionView::none;
}

std::optional<int> discretePosition(double sliderValue, int count) {
    if (count <= 0) return std::nullopt;
    if (!std::isfinite(sliderValue)) return 0;
    const double p = std::trunc(sliderValue) - 1;
    if (p <= 0) return 0;
    if (p >= count - 1) return count - 1;
    return static_cast<int>(p);
}

std::optional<std::string> discreteAnswer(const std::vector<AvailableAssessmentValue>& values,
                                          double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double n = std::trunc(v);
    if (n < 1 || n > static_cast<double>(values.size())) return std::nullopt;
    return values[static_cast<std::size_t>(n) - 1].value;
}

int videoSliderMax(std::int64_t durationMs) {
    if (durationMs <= 0) return 0;
    const std::int64_t s = durationMs / 1000;
    return s > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(s);
}

std::int64_t videoSliderSecond(double v) {
    if (!std::isfinite(v) || v <= 0) return 0;
    return static_cast<std::int64_t>(std::trunc(v));
}

QString videoSliderAnswer(double v) { return QString::number(videoSliderSecond(v)); }

DropDownSelection dropDownExpansion(const std::vector<AvailableAssessmentValue>& values, int index,
                                    bool isOpen, DropDownSelection current) {
    current.report.reset();
    if (!isOpen || index < 0 || index >= static_cast<int>(values.size())) return current;
    const auto& chosen = values[static_cast<std::size_t>(index)];
    current.selectedId = chosen.id;
    current.selectedValue = chosen.value;
    current.report = chosen.value;
    return current;
}

std::optional<std::string> initialChoice(const std::optional<std::string>& selectedValue) {
    if (!selectedValue || selectedValue->empty()) return std::nullopt;
    return selectedValue;
}

int choiceColumns(const QString& videoUrl) { return videoUrl.isEmpty() ? 1 : 2; }

namespace {

std::optional<QColor> colorIn(const QVariantMap& colors, const char* key) {
    const auto it = colors.constFind(QLatin1String(key));
    if (it == colors.constEnd() || !it->isValid() || it->isNull()) return std::nullopt;
    QColor c = it->value<QColor>();
    if (!c.isValid()) return std::nullopt;
    return c;
}

QVariant optionalText(const std::optional<std::string>& s) {
    return s ? QVariant(QString::fromStdString(*s)) : QVariant();
}

}  // namespace

AnswerPalette answerPaletteFrom(const QVariantMap& colors) {
    const ColorTheme defaults;
    AnswerPalette p;
    p.assessments = colorIn(colors, "assessments").value_or(toQColor(defaults.assessments));
    p.kivoBlack = colorIn(colors, "kivoBlack").value_or(toQColor(defaults.kivoBlack));
    p.kivoBeige = colorIn(colors, "kivoBeige").value_or(toQColor(defaults.kivoBeige));
    p.sliderInputColor = colorIn(colors, "sliderInputColor");
    p.sliderInputBackgroundColor = colorIn(colors, "sliderInputBackgroundColor");
    p.sliderInputIconColor = colorIn(colors, "sliderInputIconColor");
    p.assessmentInputButtonActivated = colorIn(colors, "assessmentInputButtonActivated");
    p.assessmentInputButtonDeactivated = colorIn(colors, "assessmentInputButtonDeactivated");
    p.assessmentInputDropdownActivated = colorIn(colors, "assessmentInputDropdownActivated");
    p.assessmentInputDropdownDeactivated = colorIn(colors, "assessmentInputDropdownDeactivated");
    return p;
}

AnswerPalette answerPaletteFrom(const ThemeColors& c) {
    auto optional = [](const QVariant& v) -> std::optional<QColor> {
        if (!v.isValid() || v.isNull()) return std::nullopt;
        return v.value<QColor>();
    };
    AnswerPalette p;
    p.assessments = c.assessments;
    p.kivoBlack = c.kivoBlack;
    p.kivoBeige = c.kivoBeige;
    p.sliderInputColor = optional(c.sliderInputColor);
    p.sliderInputBackgroundColor = optional(c.sliderInputBackgroundColor);
    p.sliderInputIconColor = optional(c.sliderInputIconColor);
    p.assessmentInputButtonActivated = optional(c.assessmentInputButtonActivated);
    p.assessmentInputButtonDeactivated = optional(c.assessmentInputButtonDeactivated);
    p.assessmentInputDropdownActivated = optional(c.assessmentInputDropdownActivated);
    p.assessmentInputDropdownDeactivated = optional(c.assessmentInputDropdownDeactivated);
    return p;
}

SliderColors sliderColors(const AnswerPalette& p) {
    return {p.sliderInputBackgroundColor.value_or(QColor(0xFFF6E0A6u)),
            p.sliderInputColor.value_or(p.assessments), p.sliderInputIconColor.value_or(p.assessments)};
}

ChoiceStyle choiceStyle(bool selected, const AnswerPalette& p) {
    const QColor text = selected ? p.assessments : p.kivoBlack;
    if (!p.assessmentInputButtonActivated) {
        if (selected) return {QColor(Qt::white), text, 2, p.assessments};
        return {QColor(Qt::white), text, 0, QColor(Qt::transparent)};
    }
    const QColor background = selected ? *p.assessmentInputButtonActivated
                                       : p.assessmentInputButtonDeactivated.value_or(QColor(Qt::white));
    return {background, text, 0, QColor(Qt::transparent)};
}

QColor dropDownBackground(bool selected, const AnswerPalette& p) {
    if (!p.assessmentInputDropdownActivated) return p.kivoBeige;
    if (selected) return *p.assessmentInputDropdownActivated;
    return p.assessmentInputDropdownDeactivated.value_or(p.kivoBeige);
}

// ---- QML -----------------------------------------------------------------------------------

QString KivoAnswers::actionView(FormStatus::Value status, bool hasAction) {
    switch (inputActionView(fromQml(status), hasAction)) {
    case ActionView::spinner: return QStringLiteral("spinner");
    case ActionView::none: return QStringLiteral("none");
    case ActionView::button: break;
    }
    return QStringLiteral("button");
}

int KivoAnswers::discretePosition(qreal sliderValue, int count) {
    return kivo::components::discretePosition(sliderValue, count).value_or(-1);
}

QVariant KivoAnswers::initialChoice(const QVariant& selectedValue) {
    std::optional<std::string> s;
    if (selectedValue.isValid() && !selectedValue.isNull()) s = selectedValue.toString().toStdString();
    return optionalText(kivo::components::initialChoice(s));
}

SliderColors KivoAnswers::sliderColors(const ThemeColors& colors) {
    return kivo::components::sliderColors(answerPaletteFrom(colors));
}

ChoiceStyle KivoAnswers::choiceStyle(bool selected, const ThemeColors& colors) {
    return kivo::components::choiceStyle(selected, answerPaletteFrom(colors));
}

QColor KivoAnswers::dropDownBackground(bool selected, const ThemeColors& colors) {
    return kivo::components::dropDownBackground(selected, answerPaletteFrom(colors));
}

std::optional<std::int64_t> SeekThrottle::want(std::int64_t ms) {
    if (outstanding_) {
        waiting_ = ms;
        return std::nullopt;
    }
    outstanding_ = true;
    return ms;
}

std::optional<std::int64_t> SeekThrottle::landed() {
    if (!waiting_) {
        outstanding_ = false;
        return std::nullopt;
    }
    const std::int64_t next = *waiting_;
    waiting_.reset();
    return next;  // still outstanding: this one now
}

}  // namespace kivo::components
