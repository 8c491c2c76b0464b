#pragma once
// The C++ side of the single assessment's screens: one model per screen, declared once by
// the screen's QML. Each watches its holders, exposes one typed view and typed operations,
// and makes every transition itself; the QML lays out, binds and calls.
//
//   AssessmentPageModel      AssessmentPage.qml        display (loading / error / data)
//   AssessmentContentModel   AssessmentContent.qml     the answers: view, addAnswer, act, ...
//   AssessmentInfoModel      AssessmenInfoDialog.qml   the video and cues, close
//   AssessmentCompleteModel  AssessmentCompleteDialog.qml and NextAssessmentButton.qml
//
// Ids reach QML as text (a JavaScript number would change any id above 2^53): every
// `assessmentId` property is the decimal text of a 64-bit id.

#include "kivo_components/features/assessment/assessment_views.h"

#include "state/qml_screen.h"

#include <QString>
#include <QTimer>
#include "kivo_components/features/assessment_common/answer_record.h"

#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace kivo::components {

// The screens of one assessment: its id (the route's argument) as their input.
class AssessmentScreenModel : public kivo::state::IdScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString assessmentId READ idText WRITE setIdText NOTIFY idChanged)

public:
    using IdScreenModel::IdScreenModel;
    void setAssessmentId(const QString& id) { setIdText(id); }
};

// Route "assessment": loads the assessment; opened by the host on it, counts it as started.
class AssessmentPageModel : public kivo::components::AssessmentScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)

public:
    using AssessmentScreenModel::AssessmentScreenModel;

    state::AsyncDisplay::Value display() const { return display_; }

signals:
    void displayChanged();

protected:
    void bind() override;

private:
    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
    bool opened_ = false;
};

// The answer screen of one assessment. Without a custom action, act() confirms the side or
// submits, and a successful submission opens the completion dialog; with one (the relief
// flow), act() hands the submission values to customActionRequested instead.
class AssessmentContentModel : public kivo::components::AssessmentScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasCustomAction READ hasCustomAction WRITE setHasCustomAction NOTIFY hasCustomActionChanged)
    Q_PROPERTY(kivo::components::AssessmentContentView view READ view NOTIFY viewChanged)
    // The assessment for the answer control (none until it is loaded).
    Q_PROPERTY(kivo::components::AssessmentRecord assessment READ assessment NOTIFY assessmentChanged)
    // Until the first frame with the assessment loaded has been drawn.
    Q_PROPERTY(bool waitingForFirstFrame READ waitingForFirstFrame NOTIFY firstFrameSeen)

public:
    using AssessmentScreenModel::AssessmentScreenModel;
    ~AssessmentContentModel() override;

    bool hasCustomAction() const { return hasCustomAction_; }
    void setHasCustomAction(bool has);
    const AssessmentContentView& view() const { return view_; }
    AssessmentRecord assessment() const { return assessment_; }

    // The answer control reported a value.
    Q_INVOKABLE void addAnswer(const QString& value);
    // The action button: the custom action, or confirm the side / submit.
    Q_INVOKABLE void act();
    // Opens the information sheet (the info button, and 700 ms after the first frame).
    Q_INVOKABLE void openInformation();
    // The window drew a frame. The first one with the assessment loaded counts: with a video
    // the sheet opens 700 ms later.
    Q_INVOKABLE void firstFrameShown();
    // The timer behind that delay (read by tests).
    const QTimer& informationTimer() const { return infoTimer_; }
    bool waitingForFirstFrame() const { return !firstFrame_; }

signals:
    void hasCustomActionChanged();
    void viewChanged();
    void assessmentChanged();
    void firstFrameSeen();
    void customActionRequested(const kivo::components::AssessmentAnswers& values);

protected:
    void bind() override;

private:
    bool hasCustomAction_ = false;
    AssessmentContentView view_;
    AssessmentRecord assessment_;
    void openTimedInformation();

    QTimer infoTimer_;
    quint64 infoRoute_ = 0;  // the route the timed sheet belongs to
    bool firstFrame_ = false;
};

// Route "assessment-info": the sheet with the assessment's video and cues.
class AssessmentInfoModel : public kivo::components::AssessmentScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::AssessmentInfoView view READ view NOTIFY viewChanged)

public:
    using AssessmentScreenModel::AssessmentScreenModel;

    const AssessmentInfoView& view() const { return view_; }

    // Closes the sheet; a second call (a drag and a tap at once) closes nothing more.
    Q_INVOKABLE void close();

signals:
    void viewChanged();

protected:
    void bind() override;

private:
    AssessmentInfoView view_;
    bool closed_ = false;
};

// Route "assessment-complete", with its "Continue" (NextAssessmentButton.qml).
class AssessmentCompleteModel : public kivo::components::AssessmentScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::AssessmentCompleteView view READ view NOTIFY viewChanged)

public:
    using AssessmentScreenModel::AssessmentScreenModel;

    const AssessmentCompleteView& view() const { return view_; }

    // "All Done": closes the module.
    Q_INVOKABLE void allDone();
    // "See All Assessments": back to the list.
    Q_INVOKABLE void seeAll();
    // "Continue": counts a started assessment, closes the dialog and puts the next assessment
    // in place of this one.
    Q_INVOKABLE void continueToNext();

signals:
    void viewChanged();

protected:
    void bind() override;

private:
    AssessmentCompleteView view_;
};

}  // namespace kivo::components
