#pragma once
// The C++ side of the relief flow's screens, one model per screen, declared once by its QML:
//
//   ReliefPageModel        ReliefPage.qml             "GET STARTED" opens the flow page
//   ReliefFlowPageModel    ReliefFlowPage.qml         which page shows; the pages' actions:
//                          (with ReliefAssessment,     answers of an assessment, next of the
//                           ReliefPrescription,        player (and its countdown's end), the
//                           ReliefFlowSuccessPage)     closing page's two buttons
//   ReliefPageLoadModel    ReliefAssessment.qml,      loading / error / data of the page's
//                          ReliefPrescription.qml     assessment or exercise
//
// The flow's holder is kept alive: leaving the flow page keeps where it stands, and a request
// that runs while the page goes still lands in it. Ids are decimal text in QML.

#include "kivo_components/features/assessment_common/answer_record.h"
#include "kivo_components/features/relief/relief_views.h"

#include "state/qml_screen.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace kivo::relief {
struct ReliefFlowView;
}

namespace kivo::components {

// Route "relief": the welcome page of the flow `reliefId`.
class ReliefPageModel : public state::IdScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString reliefId READ idText WRITE setIdText NOTIFY idChanged)

public:
    using IdScreenModel::IdScreenModel;
    void setReliefId(const QString& id) { setIdText(id); }

    // Pushes the flow page over the welcome page.
    Q_INVOKABLE void getStarted();

protected:
    void bind() override {}
};

// Route "relief-flow": the page the backend chose, and what its controls do.
class ReliefFlowPageModel : public state::IdScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString reliefId READ idText WRITE setIdText NOTIFY idChanged)
    Q_PROPERTY(kivo::components::ReliefFlowPageView view READ view NOTIFY viewChanged)

public:
    using IdScreenModel::IdScreenModel;
    void setReliefId(const QString& id) { setIdText(id); }
    const ReliefFlowPageView& view() const { return view_; }

    // The assessment page's answers ({"<id>": answer} or {"<id>": {left_value, right_value}}).
    Q_INVOKABLE void submitAnswers(const kivo::components::AssessmentAnswers& values);
    // The player's next control and its countdown's end.
    Q_INVOKABLE void next();
    // "TRY ANOTHER MOVE": the flow again from its first node, answers kept.
    Q_INVOKABLE void tryAnotherMove();
    // "LEAVE FOR NOW" and the close buttons: the module closes.
    Q_INVOKABLE void leaveForNow();

signals:
    void viewChanged();

protected:
    void bind() override;

private:
    ReliefFlowPageView view_;
};

// Loading, error or data of one page's assessment (kind Assessment) or prescribed exercise
// (kind Prescription).
class ReliefPageLoadModel : public state::IdScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // ReliefScreenKind.Assessment or .Prescription: which holder the page id is for.
    Q_PROPERTY(kivo::components::ReliefScreenKind::Value kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString pageId READ idText WRITE setIdText NOTIFY idChanged)
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)

public:
    using IdScreenModel::IdScreenModel;
    ReliefScreenKind::Value kind() const { return kind_; }
    void setKind(ReliefScreenKind::Value kind);
    void setPageId(const QString& id) { setIdText(id); }
    state::AsyncDisplay::Value display() const { return display_; }

signals:
    void kindChanged();
    void displayChanged();

protected:
    void bind() override;

private:
    void show(state::AsyncDisplay::Value display);

    ReliefScreenKind::Value kind_ = ReliefScreenKind::Assessment;
    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
};

ReliefFlowPageView reliefFlowPageView(const relief::ReliefFlowView& view);

}  // namespace kivo::components
