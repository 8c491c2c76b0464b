#pragma once
// The C++ side of the series screens: AssessmentSeriesPage.qml and
// AssessmentSeriesCompleteDialog.qml, both over assessmentSeriesProvider(serieId). The
// `serieId` properties are the decimal text of a 64-bit id.

#include "kivo_components/common_widgets/enums.h"
#include "kivo_components/features/assessment_series/series_state.h"

#include "state/qml_screen.h"

#include <QString>
#include "kivo_components/features/assessment_common/answer_record.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace kivo::components {

// The series screen.
struct AssessmentSeriesView {
    Q_GADGET
    QML_VALUE_TYPE(assessmentSeriesView)
    Q_PROPERTY(QString questionTitle MEMBER questionTitle)
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(QString actionText MEMBER actionText)
    Q_PROPERTY(bool actionEnabled MEMBER actionEnabled)
    Q_PROPERTY(QString answer MEMBER answer)
    Q_PROPERTY(QString identity MEMBER identity)
    Q_PROPERTY(bool isEmpty MEMBER isEmpty)
    // A FormStatus value (an int: the 6.4 QML compiler cannot read an enum from a value type).
    Q_PROPERTY(int status READ formStatus)

public:
    QString questionTitle{};  // "QUESTION n/m"
    QString question{};       // the current assessment's label
    QString actionText{};     // "Continue", or "Complete" on the last question
    bool actionEnabled = false;
    QString answer{};         // the current question's answer, "" when none
    QString identity{};       // of the answer control: the current assessment's id
    bool isEmpty = false;     // a series without questions
    FormStatus::Value status = FormStatus::Initial;

    int formStatus() const { return status; }
    bool operator==(const AssessmentSeriesView&) const = default;
};

AssessmentSeriesView assessmentSeriesView(const AssessmentSeriesState& state);

// The completion dialog.
struct AssessmentSeriesCompleteView {
    Q_GADGET
    QML_VALUE_TYPE(assessmentSeriesCompleteView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)

public:
    QString title{};  // the series name in upper case
    QString imageUrl{};
    bool operator==(const AssessmentSeriesCompleteView&) const = default;
};

AssessmentSeriesCompleteView assessmentSeriesCompleteView(const AssessmentSeriesState& state);

class SeriesScreenModel : public kivo::state::IdScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString serieId READ idText WRITE setIdText NOTIFY idChanged)

public:
    using IdScreenModel::IdScreenModel;
    void setSerieId(const QString& id) { setIdText(id); }
};

// Route "assessment-series".
class AssessmentSeriesPageModel : public kivo::components::SeriesScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::AssessmentSeriesView view READ view NOTIFY viewChanged)
    // The current assessment for the answer control.
    Q_PROPERTY(kivo::components::AssessmentRecord assessment READ assessment NOTIFY assessmentChanged)

public:
    using SeriesScreenModel::SeriesScreenModel;

    const AssessmentSeriesView& view() const { return view_; }
    AssessmentRecord assessment() const { return assessment_; }

    Q_INVOKABLE void addAnswer(const QString& value);
    // "Continue" or "Complete".
    Q_INVOKABLE void pressAction();
    // Back: the previous question, or on question 1 the screen closes.
    Q_INVOKABLE void back();
    // "Leave Anyway" of the leave dialog, or the way back from a series without questions.
    Q_INVOKABLE void leave();

signals:
    void viewChanged();
    void assessmentChanged();

protected:
    void bind() override;

private:
    AssessmentSeriesView view_;
    AssessmentRecord assessment_;
};

// Route "assessment-series-complete".
class AssessmentSeriesCompleteModel : public kivo::components::SeriesScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::AssessmentSeriesCompleteView view READ view NOTIFY viewChanged)

public:
    using SeriesScreenModel::SeriesScreenModel;

    const AssessmentSeriesCompleteView& view() const { return view_; }

    // "See All Assessments": back to the list when it is below, else the dialog and the
    // series screen close.
    Q_INVOKABLE void seeAll();

signals:
    void viewChanged();

protected:
    void bind() override;

private:
    AssessmentSeriesCompleteView view_;
};

}  // namespace kivo::components
