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
#include "kivo_components/features/assessment_common/answer_record.h"
#include "kivo_components/features/assessment_inputs/answer_rules.h"

#include "state/qml_bridge.h"

#include <QAbstractListModel>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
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

// From the assessment type's name ("dropdown", "videoSlider", ...).
AnswerControl::Value answerControlOf(const QString& typeName);
// The control of the record's type; None without a record.
AnswerControl::Value answerControlOf(const AssessmentRecord& record);

// What the control of the answer screen is made for: taken once per identity, when the
// change has settled, so that a control never sees the next question's values in place.
struct AnswerControlShown {
    Q_GADGET
    QML_VALUE_TYPE(answerControlShown)
    Q_PROPERTY(QString identity MEMBER identity)
    Q_PROPERTY(kivo::components::AssessmentRecord assessment MEMBER assessment)
    Q_PROPERTY(QString selectedValue MEMBER selectedValue)
    // An AnswerControl value (an int, for the same reason as FormStatus in the views).
    Q_PROPERTY(int control READ controlValue)
    Q_PROPERTY(QString videoUrl READ videoUrl)
    Q_PROPERTY(kivo::components::AnswerValues availableAssessmentValues READ availableAssessmentValues)

public:
    QString identity{};
    AssessmentRecord assessment{};
    QString selectedValue{};
    AnswerControl::Value control = AnswerControl::None;

    int controlValue() const { return control; }
    QString videoUrl() const { return assessment.assessmentVideo(); }
    AnswerValues availableAssessmentValues() const { return assessment.availableAssessmentValues(); }
    bool hasAssessment() const { return assessment.present(); }
    bool operator==(const AnswerControlShown&) const = default;
};

// Whether the shown control must be made again for these inputs: a new identity, or the
// first assessment arriving for the identity (data that was still loading).
bool needsNewControl(const std::optional<AnswerControlShown>& shown, const QString& identity,
                     bool assessmentArrived);

class AssessmentInputModel;

// The control of one kind for the answer screen: one row while a control of that kind is
// shown, none otherwise. A new snapshot resets the rows, so the control is made afresh. Its
// delegate (the control) takes the roles as required properties and reports through
// `answers.report(value)`.
class AnswerControlRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the rows of AssessmentInputModel")
public:
    // initialValue is the stored answer again, by the drop-down's name for it.
    enum Role { AvailableValuesRole = Qt::UserRole + 1, VideoUrlRole, SelectedValueRole, InitialValueRole, AnswersRole };

    AnswerControlRows(AnswerControl::Value kind, AssessmentInputModel* answers);

    void show(const std::optional<AnswerControlShown>& shown);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    AnswerControl::Value kind_;
    AssessmentInputModel* answers_;
    std::optional<AnswerControlShown> shown_;
};

class AssessmentInputModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(kivo::components::AssessmentRecord assessment READ assessment WRITE setAssessment NOTIFY inputsChanged)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY inputsChanged)
    Q_PROPERTY(QString selectedValue READ selectedValue WRITE setSelectedValue NOTIFY inputsChanged)
    Q_PROPERTY(kivo::components::FormStatus::Value status READ status WRITE setStatus NOTIFY inputsChanged)
    Q_PROPERTY(bool hasAction READ hasAction WRITE setHasAction NOTIFY inputsChanged)
    // No control until there is something to show (hasShown false).
    Q_PROPERTY(kivo::components::AnswerControlShown shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool hasShown READ hasShown NOTIFY shownChanged)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY inputsChanged)
    Q_PROPERTY(bool showButton READ showButton NOTIFY inputsChanged)
    // The control shown now, one model per kind (at most one has a row).
    Q_PROPERTY(kivo::components::AnswerControlRows* dropDownRows READ dropDownRows CONSTANT)
    Q_PROPERTY(kivo::components::AnswerControlRows* videoSliderRows READ videoSliderRows CONSTANT)
    Q_PROPERTY(kivo::components::AnswerControlRows* multipleChoiceRows READ multipleChoiceRows CONSTANT)
    Q_PROPERTY(kivo::components::AnswerControlRows* discreteSliderRows READ discreteSliderRows CONSTANT)

public:
    explicit AssessmentInputModel(QObject* parent = nullptr);

    AssessmentRecord assessment() const { return assessment_; }
    void setAssessment(const AssessmentRecord& a);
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

    AnswerControlRows* dropDownRows() { return &dropDown_; }
    AnswerControlRows* videoSliderRows() { return &videoSlider_; }
    AnswerControlRows* multipleChoiceRows() { return &multipleChoice_; }
    AnswerControlRows* discreteSliderRows() { return &discreteSlider_; }

    // The shown control reported an answer.
    Q_INVOKABLE void report(const QString& value) { emit valueReported(value); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void shownChanged();
    void valueReported(const QString& value);

private:
    // After the change has settled (a later turn of the event loop).
    void showLater(bool assessmentArrived);
    void show(bool assessmentArrived);

    AssessmentRecord assessment_;
    QString identity_;
    QString selectedValue_;
    FormStatus::Value status_ = FormStatus::Initial;
    bool hasAction_ = false;
    std::optional<AnswerControlShown> shown_;
    bool complete_ = false;
    AnswerControlRows dropDown_{AnswerControl::DropDown, this};
    AnswerControlRows videoSlider_{AnswerControl::VideoSlider, this};
    AnswerControlRows multipleChoice_{AnswerControl::MultipleChoice, this};
    AnswerControlRows discreteSlider_{AnswerControl::DiscreteSlider, this};
};

// The discrete slider: the picture and description of the handle's position, the answer
// of a release.
class DiscreteSliderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::AnswerValues values READ values WRITE setValues NOTIFY changed)
    Q_PROPERTY(QString initialValue READ initialValue WRITE setInitialValue NOTIFY changed)
    Q_PROPERTY(qreal sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // -1 without values.
    Q_PROPERTY(int position READ position NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)

public:
    using QObject::QObject;

    AnswerValues values() const { return values_; }
    // Taken once (the control's pictures and descriptions are fixed when it is made).
    void setValues(const AnswerValues& values);
    // The stored answer the control shows from the start (the handle at its value's
    // position); reported only when the user releases the handle.
    QString initialValue() const { return initialValue_; }
    void setInitialValue(const QString& v);
    qreal sliderValue() const { return sliderValue_; }
    int count() const { return int(values_.values.size()); }
    int position() const { return discretePosition(sliderValue_, count()).value_or(-1); }
    QString imageUrl() const;
    QString description() const;

    // The handle was let go at v: it stays there, and the value there is reported.
    Q_INVOKABLE void release(qreal v);

signals:
    void changed();
    void answerReported(const QString& value);

private:
    AnswerValues values_;
    void placeInitial();

    QString initialValue_;
    qreal sliderValue_ = 1;
    bool taken_ = false;
    bool moved_ = false;  // released by the user: the initial value no longer applies
};

// The drop-down: one panel per value; opening a panel selects and reports its value. Its
// panels reach it as DropDownModel.<member>.
class DropDownModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(kivo::components::DropDownModel)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(kivo::components::AnswerValues values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QString initialValue READ initialValue WRITE setInitialValue NOTIFY selectionChanged)
    // -1 before anything is chosen.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    // "" before anything is chosen.
    Q_PROPERTY(QString selectedValue READ selectedValue NOTIFY selectionChanged)

public:
    using QObject::QObject;

    AnswerValues values() const { return values_; }
    void setValues(const AnswerValues& values);
    // The stored answer shown selected from the start (not reported again).
    QString initialValue() const { return initialValue_; }
    void setInitialValue(const QString& v);
    int selectedIndex() const;
    QString selectedValue() const { return QString::fromStdString(selection_.selectedValue.value_or("")); }

    // The expansion callback of panel `index`.
    Q_INVOKABLE void panelToggled(int index, bool isOpen);

    static DropDownModel* qmlAttachedProperties(QObject* o) { return state::nearestInContext<DropDownModel>(o); }
    void classBegin() override { state::addToContext(this); }
    void componentComplete() override {}

signals:
    void valuesChanged();
    void selectionChanged();
    void answerReported(const QString& value);

private:
    AnswerValues values_;
    DropDownSelection selection_;
    QString initialValue_;
    bool touched_ = false;  // a panel was toggled: the initial value no longer applies
    void placeInitial();
};

// The multiple choice: a tap selects a value and reports it; a given selection shows from
// the start. Its buttons reach it as MultipleChoiceModel.<member>.
class MultipleChoiceModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(kivo::components::MultipleChoiceModel)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(kivo::components::AnswerValues values READ values WRITE setValues NOTIFY changed)
    // Read once the element is complete; later changes do not move the selection.
    Q_PROPERTY(QString initialValue READ initialValue WRITE setInitialValue NOTIFY changed)
    // -1 when nothing (or a value of no button) is selected.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // "" when nothing is selected.
    Q_PROPERTY(QString currentValue READ currentValue NOTIFY changed)
    // The grid: one column without a video, two with one, cells as wide as `gridWidth` allows.
    Q_PROPERTY(QString videoUrl READ videoUrl WRITE setVideoUrl NOTIFY layoutChanged)
    Q_PROPERTY(qreal gridWidth READ gridWidth WRITE setGridWidth NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
    Q_PROPERTY(qreal cellWidth READ cellWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal cellSpacing READ cellSpacing CONSTANT)

public:
    using QObject::QObject;

    AnswerValues values() const { return values_; }
    void setValues(const AnswerValues& values);
    QString initialValue() const { return initialValue_; }
    void setInitialValue(const QString& v);
    int selectedIndex() const;
    QString currentValue() const { return QString::fromStdString(current_.value_or("")); }
    QString videoUrl() const { return videoUrl_; }
    void setVideoUrl(const QString& url);
    qreal gridWidth() const { return gridWidth_; }
    void setGridWidth(qreal w);
    int columns() const { return choiceColumns(videoUrl_); }
    qreal cellWidth() const;
    static constexpr qreal kCellSpacing = 12;
    qreal cellSpacing() const { return kCellSpacing; }

    Q_INVOKABLE void choose(int index);

    static MultipleChoiceModel* qmlAttachedProperties(QObject* o) {
        return state::nearestInContext<MultipleChoiceModel>(o);
    }
    void classBegin() override { state::addToContext(this); }
    void componentComplete() override;

signals:
    void changed();
    void layoutChanged();
    void answerReported(const QString& value);

private:
    AnswerValues values_;
    QString initialValue_;
    std::optional<std::string> current_;
    QString videoUrl_;
    qreal gridWidth_ = 0;
    bool complete_ = false;
};

}  // namespace kivo::components
