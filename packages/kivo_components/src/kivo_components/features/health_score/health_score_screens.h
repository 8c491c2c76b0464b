#pragma once
// The C++ side of the health score screen (route "health-score"), declared once each by the
// screen's QML:
//
//   HealthScorePageModel     HealthScorePage.qml      display (loading / error / data)
//   HealthScoreContentModel  HealthScoreContent.qml   view; toggleSeeAll()
//
// The content model lives exactly as long as the data view, so SEE ALL starts closed every
// time the data view is made.

#include "kivo_components/features/health_score/health_score_views.h"

#include "state/qml_screen.h"

#include <QtQml/qqmlregistration.h>

namespace kivo::components {

class HealthScorePageModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)

public:
    using ScreenModel::ScreenModel;

    state::AsyncDisplay::Value display() const { return display_; }

signals:
    void displayChanged();

protected:
    void bind() override;

private:
    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
};

class HealthScoreContentModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::HealthScoreView view READ view NOTIFY viewChanged)

public:
    using ScreenModel::ScreenModel;
    ~HealthScoreContentModel() override;

    const HealthScoreView& view() const { return view_; }

    // SEE ALL / SEE LESS: flips the layout first, then lists the full or the short list.
    Q_INVOKABLE void toggleSeeAll();

signals:
    void viewChanged();

protected:
    void bind() override;

private:
    void show(const health_score::HealthScoreState& state);

    bool seeAll_ = false;
    health_score::HealthScoreState state_;
    HealthScoreView view_;
};

}  // namespace kivo::components
