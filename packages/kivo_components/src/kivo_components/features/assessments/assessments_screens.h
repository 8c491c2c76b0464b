#pragma once
// The C++ side of the assessment list (AssessmentsPage.qml and its parts): the display of
// the catalogue, its rows, the counter, and the tap of an entry.

#include "kivo_components/features/assessments/assessments_list_model.h"
#include "kivo_components/features/assessments/assessments_providers.h"

#include "state/qml_screen.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

// "3/7 complete".
QString assessmentsCounterText(const AssessmentsCount& count);

struct AssessmentsView {
    Q_GADGET
    QML_VALUE_TYPE(assessmentsView)
    Q_PROPERTY(QString counterText MEMBER counterText)

public:
    QString counterText = assessmentsCounterText({});
    bool operator==(const AssessmentsView&) const = default;
};

// Route "assessments".
class AssessmentsPageModel : public kivo::state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(kivo::components::AssessmentsPageModel)
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)
    Q_PROPERTY(kivo::components::AssessmentsView view READ view NOTIFY viewChanged)
    // Headings and entries; a refresh that brings the same catalogue changes no row.
    Q_PROPERTY(kivo::components::AssessmentsListModel* rows READ rows CONSTANT)

public:
    explicit AssessmentsPageModel(QObject* parent = nullptr);
    // The page's model, from its delegates: AssessmentsPageModel.open(index).
    static AssessmentsPageModel* qmlAttachedProperties(QObject* o) {
        return state::nearestInContext<AssessmentsPageModel>(o);
    }

    state::AsyncDisplay::Value display() const { return display_; }
    const AssessmentsView& view() const { return view_; }
    AssessmentsListModel* rows() { return &rows_; }

    // The tap of row `row`: counts a started assessment, opens the entry's screen.
    Q_INVOKABLE void open(int row);

signals:
    void displayChanged();
    void viewChanged();

protected:
    void bind() override;

private:
    AssessmentsListModel rows_;
    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
    AssessmentsView view_;
};

}  // namespace kivo::components
