#include "kivo_components/features/assessment_inputs/answer_controls.h"

#include <QTimer>

#include <algorithm>

namespace kivo::components {

AnswerControl::Value answerControlOf(const QString& typeName) {
    const QString name = answerControlForName(typeName);
    if (name == QLatin1String("DropDownValues")) return AnswerControl::DropDown;
    if (name == QLatin1String("VideoSliderValues")) return AnswerControl::VideoSlider;
    if (name == QLatin1String("MultipleChoiceValues")) return AnswerControl::MultipleChoice;
    if (name == QLatin1String("DiscreteSliderValues")) return AnswerControl::DiscreteSlider;
    return AnswerControl::None;
}

AnswerControl::Value answerControlOf(const AssessmentRecord& record) {
    const api::Assessment* a = record.get();
    if (!a) return AnswerControl::None;
    switch (a->assessmentType) {
    case api::AssessmentType::dropdown: return AnswerControl::DropDown;
    case api::AssessmentType::videoSlider: return AnswerControl::VideoSlider;
    case api::AssessmentType::multipleChoice: return AnswerControl::MultipleChoice;
    case api::AssessmentType::discreteSlider: return AnswerControl::DiscreteSlider;
    }
    return AnswerControl::None;
}

bool needsNewControl(const std::optional<AnswerControlShown>& shown, const QString& identity,
                     bool assessmentArrived) {
    if (!shown || !shown->hasAssessment()) return true;
    if (assessmentArrived) return false;
    return shown->identity != identity;
}

// ---- AnswerControlRows ----

AnswerControlRows::AnswerControlRows(AnswerControl::Value kind, AssessmentInputModel* answers)
    : kind_(kind), answers_(answers) {}

void AnswerControlRows::show(const std::optional<AnswerControlShown>& shown) {
    const bool had = shown_.has_value();
    const bool has = shown && shown->control == kind_;
    if (!had && !has) return;
    beginResetModel();
    shown_ = has ? shown : std::nullopt;
    endResetModel();
}

int AnswerControlRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !shown_ ? 0 : 1;
}

QVariant AnswerControlRows::data(const QModelIndex& index, int role) const {
    if (!shown_ || index.row() != 0) return {};
    switch (role) {
    case AvailableValuesRole: return QVariant::fromValue(shown_->availableAssessmentValues());
    case VideoUrlRole: return shown_->videoUrl();
    case SelectedValueRole:
    case InitialValueRole: return shown_->selectedValue;
    case AnswersRole: return QVariant::fromValue(static_cast<QObject*>(answers_));
    default: return {};
    }
}

QHash<int, QByteArray> AnswerControlRows::roleNames() const {
    return {{AvailableValuesRole, "availableAssessmentValues"},
            {VideoUrlRole, "videoUrl"},
            {SelectedValueRole, "selectedValue"},
            {InitialValueRole, "initialValue"},
            {AnswersRole, "answers"}};
}

// ---- AssessmentInputModel ----

AssessmentInputModel::AssessmentInputModel(QObject* parent) : QObject(parent) {}

void AssessmentInputModel::setAssessment(const AssessmentRecord& a) {
    if (a == assessment_) return;
    assessment_ = a;
    emit inputsChanged();
    if (!shown_ || !shown_->hasAssessment()) showLater(true);
}

void AssessmentInputModel::setIdentity(const QString& id) {
    if (id == identity_) return;
    identity_ = id;
    emit inputsChanged();
    showLater(false);
}

void AssessmentInputModel::setSelectedValue(const QString& v) {
    if (v == selectedValue_) return;
    selectedValue_ = v;
    emit inputsChanged();
}

void AssessmentInputModel::setStatus(FormStatus::Value s) {
    if (s == status_) return;
    status_ = s;
    emit inputsChanged();
}

void AssessmentInputModel::setHasAction(bool has) {
    if (has == hasAction_) return;
    hasAction_ = has;
    emit inputsChanged();
}

void AssessmentInputModel::componentComplete() {
    complete_ = true;
    show(false);
}

void AssessmentInputModel::showLater(bool assessmentArrived) {
    if (!complete_) return;
    // The question, its assessment and its selection change one binding at a time: the
    // snapshot waits until all of them have.
    QTimer::singleShot(0, this, [this, assessmentArrived] { show(assessmentArrived); });
}

void AssessmentInputModel::show(bool assessmentArrived) {
    if (!needsNewControl(shown_, identity_, assessmentArrived)) return;
    shown_ = AnswerControlShown{
        .identity = identity_,
        .assessment = assessment_,
        .selectedValue = selectedValue_,
        .control = answerControlOf(assessment_)};
    for (auto* rows : {&dropDown_, &videoSlider_, &multipleChoice_, &discreteSlider_}) rows->show(shown_);
    emit shownChanged();
}

// ---- DiscreteSliderModel ----

void DiscreteSliderModel::setValues(const AnswerValues& values) {
    if (taken_ && !values_.values.empty()) return;
    taken_ = true;
    values_ = values;
    placeInitial();
    emit changed();
}

void DiscreteSliderModel::setInitialValue(const QString& v) {
    if (v == initialValue_) return;
    initialValue_ = v;
    placeInitial();
    emit changed();
}

void DiscreteSliderModel::placeInitial() {
    if (moved_ || initialValue_.isEmpty()) return;
    const std::string wanted = initialValue_.toStdString();
    for (std::size_t i = 0; i < values_.values.size(); ++i) {
        if (values_.values[i].value != wanted) continue;
        sliderValue_ = qreal(i + 1);
        return;
    }
}

QString DiscreteSliderModel::imageUrl() const {
    const int p = position();
    return p < 0 ? QString() : QString::fromStdString(values_.values[std::size_t(p)].assessmentValueImage);
}

QString DiscreteSliderModel::description() const {
    const int p = position();
    return p < 0 ? QString() : QString::fromStdString(values_.values[std::size_t(p)].description);
}

void DiscreteSliderModel::release(qreal v) {
    moved_ = true;
    sliderValue_ = v;
    emit changed();
    if (const auto answer = discreteAnswer(values_.values, v)) emit answerReported(QString::fromStdString(*answer));
}

// ---- DropDownModel ----

void DropDownModel::setValues(const AnswerValues& values) {
    if (values == values_) return;
    values_ = values;
    placeInitial();
    emit valuesChanged();
    emit selectionChanged();
}

void DropDownModel::setInitialValue(const QString& v) {
    if (v == initialValue_) return;
    initialValue_ = v;
    placeInitial();
    emit selectionChanged();
}

void DropDownModel::placeInitial() {
    if (touched_ || initialValue_.isEmpty()) return;
    const std::string wanted = initialValue_.toStdString();
    for (const auto& value : values_.values) {
        if (value.value != wanted) continue;
        selection_ = DropDownSelection{.selectedId = value.id, .selectedValue = value.value, .report = {}};
        return;
    }
}

int DropDownModel::selectedIndex() const {
    if (!selection_.selectedId) return -1;
    for (std::size_t i = 0; i < values_.values.size(); ++i)
        if (values_.values[i].id == *selection_.selectedId) return int(i);
    return -1;
}

void DropDownModel::panelToggled(int index, bool isOpen) {
    touched_ = true;
    const DropDownSelection next = dropDownExpansion(values_.values, index, isOpen, selection_);
    const bool moved = next.selectedId != selection_.selectedId;
    selection_ = next;
    if (moved) emit selectionChanged();
    if (next.report) emit answerReported(QString::fromStdString(*next.report));
}

// ---- MultipleChoiceModel ----

void MultipleChoiceModel::setValues(const AnswerValues& values) {
    if (values == values_) return;
    values_ = values;
    emit changed();
}

void MultipleChoiceModel::setInitialValue(const QString& v) {
    if (v == initialValue_) return;
    initialValue_ = v;
    emit changed();
}

void MultipleChoiceModel::componentComplete() {
    complete_ = true;
    current_ = initialChoice(initialValue_.toStdString());
    emit changed();
}

int MultipleChoiceModel::selectedIndex() const {
    if (!current_) return -1;
    for (std::size_t i = 0; i < values_.values.size(); ++i)
        if (values_.values[i].value == *current_) return int(i);
    return -1;
}

void MultipleChoiceModel::setVideoUrl(const QString& url) {
    if (url == videoUrl_) return;
    videoUrl_ = url;
    emit layoutChanged();
}

void MultipleChoiceModel::setGridWidth(qreal w) {
    if (qFuzzyCompare(w + 1, gridWidth_ + 1)) return;
    gridWidth_ = w;
    emit layoutChanged();
}

qreal MultipleChoiceModel::cellWidth() const {
    const int n = columns();
    return std::max<qreal>(0, (gridWidth_ - (n - 1) * kCellSpacing) / n);
}

void MultipleChoiceModel::choose(int index) {
    if (index < 0 || index >= int(values_.values.size())) return;
    current_ = values_.values[std::size_t(index)].value;
    emit changed();
    emit answerReported(QString::fromStdString(*current_));
}

}  // namespace kivo::components
