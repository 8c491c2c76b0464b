#pragma once
// The C++ side of the answer screen and its controls: which control answers, the snapshot it
// works on, the bottom action, and each control's rule from a touch to a reported answer.
// The QML files lay out and bind; every answer they report comes from answerReported.
//
//   AssessmentInputModel   AssessmentInputContent.qml   shown (identity, assessment, control),
//                                                       showSpinner, showButton
//   DiscreteSliderModel    DiscreteSliderValues.qml     position, imageUrl, description, release(v)
//   DropDownModel          DropDownValues.qml           selectedIndex, panelToggled(index, isOpen)
//   MultipleChoiceModel    MultipleChoiceValues.qml     selectedIndex, choose(index)

#include "kivo_components/common_widgets/enums.h"
#include "kivo_components/features/assessment_inputs/answer_rules.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

namespace kivo::components {

// The control that answers an assessment: AnswerControl.DropDown ... in QML.
namespace AnswerControl {
Q_NAMESPACE
QML_ELEMENT
enum Value { None, DropDown, VideoSlider, MultipleChoice, DiscreteSlider };
Q_ENUM_NS(Value)
}  // namespace AnswerControl

// From the assessment type's name as records reach QML ("dropdown", "videoSlider", ...).
AnswerControl::Value answerControlOf(const QString& typeName);

// What the control of the answer screen is made for: taken once per identity, when the
// change has settled, so that a control never sees the next question's values in place.
struct AnswerControlShown {
    Q_GADGET
    QML_VALUE_TYPE(answerControlShown)
    Q_PROPERTY(QString identity MEMBER identity)
    Q_PROPERTY(QVariantMap assessment MEMBER assessment)
    Q_PROPERTY(QString selectedValue MEMBER selectedValue)
    // An AnswerControl value (an int, for the same reason as FormStatus in the views).
    Q_PROPERTY(int control READ controlValue)
    Q_PROPERTY(QString videoUrl READ videoUrl)
    Q_PROPERTY(QVariantList availableAssessmentValues READ availableAssessmentValues)

public:
    QString identity{};
    QVariantMap assessment{};
    QString selectedValue{};
    AnswerControl::Value control = AnswerControl::None;

    int controlValue() const { return control; }
    QString videoUrl() const { return assessment.value(QStringLiteral("assessmentVideo")).toString(); }
    QVariantList availableAssessmentValues() const {
        return assessment.value(QStringLiteral("availableAssessmentValues")).toList();
    }
    bool hasAssessment() const { return assessment.contains(QStringLiteral("id")); }
    bool operator==(const AnswerControlShown&) const = default;
};

// Whether the shown control must be made again for these inputs: a new identity, or the
// first assessment arriving for the identity (data that was still loading).
bool needsNewControl(const std::optional<AnswerControlShown>& shown, const QString& identity,
                     bool assessmentArrived);

class AssessmentInputModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantMap assessment READ assessment WRITE setAssessment NOTIFY inputsChanged)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY inputsChanged)
    Q_PROPERTY(QString selectedValue READ selectedValue WRITE setSelectedValue NOTIFY inputsChanged)
    Q_PROPERTY(kivo::components::FormStatus::Value status READ status WRITE setStatus NOTIFY inputsChanged)
    Q_PROPERTY(bool hasAction READ hasAction WRITE setHasAction NOTIFY inputsChanged)
    // No control until there is something to show (hasShown false).
    Q_PROPERTY(kivo::components::AnswerControlShown shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool hasShown READ hasShown NOTIFY shownChanged)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY inputsChanged)
    Q_PROPERTY(bool showButton READ showButton NOTIFY inputsChanged)

public:
    explicit AssessmentInputModel(QObject* parent = nullptr);

    QVariantMap assessment() const { return assessment_; }
    void setAssessment(const QVariantMap& a);
    QString identity() const { return identity_; }
    void setIdentity(const QString& id);
    QString selectedValue() const { return selectedValue_; }
    void setSelectedValue(const QString& v);
    FormStatus::Value status() const { return status_; }
    void setStatus(FormStatus::Value s);
    bool hasAction() const { return hasAction_; }
    void setHasAction(bool has);

    AnswerControlShown shown() const { return shown_.value_or(AnswerControlShown{}); }
    bool hasShown() const { return shown_.has_value(); }
    bool showSpinner() const { return inputActionView(fromQml(status_), hasAction_) == ActionView::spinner; }
    bool showButton() const { return inputActionView(fromQml(status_), hasAction_) == ActionView::button; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void shownChanged();

private:
    // After the change has settled (a later turn of the event loop).
    void showLater(bool assessmentArrived);
    void show(bool assessmentArrived);

    QVariantMap assessment_;
    QString identity_;
    QString selectedValue_;
    FormStatus::Value status_ = FormStatus::Initial;
    bool hasAction_ = false;
    std::optional<AnswerControlShown> shown_;
    bool complete_ = false;
};

// The discrete slider: the picture and description of the handle's position, the answer
// of a release.
class DiscreteSliderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY changed)
    Q_PROPERTY(QString initialValue READ initialValue WRITE setInitialValue NOTIFY changed)
    Q_PROPERTY(qreal sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // -1 without values.
    Q_PROPERTY(int position READ position NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)

public:
    using QObject::QObject;

    QVariantList values() const { return values_; }
    // Taken once (the control's pictures and descriptions are fixed when it is made).
    void setValues(const QVariantList& values);
    // The stored answer the control shows from the start (the handle at its value's
    // position); reported only when the user releases the handle.
    QString initialValue() const { return initialValue_; }
    void setInitialValue(const QString& v);
    qreal sliderValue() const { return sliderValue_; }
    int count() const { return int(parsed_.size()); }
    int position() const { return discretePosition(sliderValue_, count()).value_or(-1); }
    QString imageUrl() const;
    QString description() const;

    // The handle was let go at v: it stays there, and the value there is reported.
    Q_INVOKABLE void release(qreal v);

signals:
    void changed();
    void answerReported(const QString& value);

private:
    QVariantList values_;
    std::vector<api::AvailableAssessmentValue> parsed_;
    void placeInitial();

    QString initialValue_;
    qreal sliderValue_ = 1;
    bool taken_ = false;
    bool moved_ = false;  // released by the user: the initial value no longer applies
};

// The drop-down: one panel per value; opening a panel selects and reports its value.
class DropDownModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QString initialValue READ initialValue WRITE setInitialValue NOTIFY selectionChanged)
    // -1 before anything is chosen.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    // "" before anything is chosen.
    Q_PROPERTY(QString selectedValue READ selectedValue NOTIFY selectionChanged)

public:
    using QObject::QObject;

    QVariantList values() const { return values_; }
    void setValues(const QVariantList& values);
    // The stored answer shown selected from the start (not reported again).
    QString initialValue() const { return initialValue_; }
    void setInitialValue(const QString& v);
    int selectedIndex() const;
    QString selectedValue() const { return QString::fromStdString(selection_.selectedValue.value_or("")); }

    // The expansion callback of panel `index`.
    Q_INVOKABLE void panelToggled(int index, bool isOpen);

signals:
    void valuesChanged();
    void selectionChanged();
    void answerReported(const QString& value);

private:
    QVariantList values_;
    std::vector<api::AvailableAssessmentValue> parsed_;
    DropDownSelection selection_;
    QString initialValue_;
    bool touched_ = false;  // a panel was toggled: the initial value no longer applies
    void placeInitial();
};

// The multiple choice: a tap selects a value and reports it; a given selection shows from
// the start.
class MultipleChoiceModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY changed)
    // Read once the element is complete; later changes do not move the selection.
    Q_PROPERTY(QString initialValue READ initialValue WRITE setInitialValue NOTIFY changed)
    // -1 when nothing (or a value of no button) is selected.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // "" when nothing is selected.
    Q_PROPERTY(QString currentValue READ currentValue NOTIFY changed)

public:
    using QObject::QObject;

    QVariantList values() const { return values_; }
    void setValues(const QVariantList& values);
    QString initialValue() const { return initialValue_; }
    void setInitialValue(const QString& v);
    int selectedIndex() const;
    QString currentValue() const { return QString::fromStdString(current_.value_or("")); }

    Q_INVOKABLE void choose(int index);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void answerReported(const QString& value);

private:
    QVariantList values_;
    std::vector<api::AvailableAssessmentValue> parsed_;
    QString initialValue_;
    std::optional<std::string> current_;
    bool complete_ = false;
};

}  // namespace kivo::components
