#pragma once
// What the health score screen shows (QML reads model.view.<property>;
// health_score_screens.h has the models).

#include "kivo_components/features/health_score/health_score_models.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <string>

namespace kivo::components {

// A flag's traffic light, by exact (case-sensitive) match; anything else is black.
QColor flagStatusColor(const std::string& status);

// One entry of the body segment list.
struct BodyFlagView {
    Q_GADGET
    QML_VALUE_TYPE(bodyFlagView)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QColor statusColor MEMBER statusColor)
    Q_PROPERTY(QString status MEMBER status)
    // The first, third, fifth ... entry: drawn in kivoBeige, the others white.
    Q_PROPERTY(bool shaded MEMBER shaded)

public:
    QString label{};
    QColor statusColor{};
    QString status{};  // as received, for the screen reader
    bool shaded = false;
    bool operator==(const BodyFlagView&) const = default;
};

// The data view.
struct HealthScoreView {
    Q_GADGET
    QML_VALUE_TYPE(healthScoreView)
    Q_PROPERTY(QString scoreText MEMBER scoreText)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(bool seeAll MEMBER seeAll)
    Q_PROPERTY(bool showHeader READ showHeader)
    Q_PROPERTY(bool showToggle MEMBER showToggle)
    Q_PROPERTY(QString toggleText MEMBER toggleText)
    Q_PROPERTY(QString toggleIcon MEMBER toggleIcon)
    Q_PROPERTY(QList<kivo::components::BodyFlagView> flags MEMBER flags)

public:
    QString scoreText{};       // the score as received, in decimal
    double progress = 0;       // the ring's filled part, score / 100 held within 0..1
    bool seeAll = false;       // the full list with the compact layout
    bool showToggle = false;   // SEE ALL / SEE LESS: only with more than four flags
    QString toggleText{};      // "SEE ALL" or "SEE LESS"
    QString toggleIcon{};      // its arrow (asset path)
    QList<BodyFlagView> flags{};  // in order

    bool showHeader() const { return !seeAll; }
    bool operator==(const HealthScoreView&) const = default;
};

HealthScoreView healthScoreView(const health_score::HealthScoreState& state, bool seeAll);

}  // namespace kivo::components
