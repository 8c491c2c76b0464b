#include "kivo_components/features/health_score/health_score_views.h"

#include <algorithm>

namespace kivo::components {

QColor flagStatusColor(const std::string& status) {
    if (status == "RED") return QColor(0xF0, 0x54, 0x49);
    if (status == "GREEN") return QColor(0x38, 0xBF, 0xA7);
    if (status == "YELLOW") return QColor(0xF1, 0xE6, 0x43);
    return QColor(Qt::black);
}

HealthScoreView healthScoreView(const health_score::HealthScoreState& state, bool seeAll) {
    HealthScoreView v;
    v.scoreText = QString::number(state.score);
    // The number is shown as received; the ring cannot hold less than nothing or more than all.
    v.progress = std::clamp(static_cast<double>(state.score) / 100.0, 0.0, 1.0);
    v.seeAll = seeAll;
    v.showToggle = state.totalBodyFlags > 4;
    v.toggleText = seeAll ? QStringLiteral("SEE LESS") : QStringLiteral("SEE ALL");
    v.toggleIcon = seeAll ? QStringLiteral("assets/icon_arrow_up.svg")
                          : QStringLiteral("assets/icon_arrow_down.svg");
    int index = 0;
    for (const auto& flag : state.userBodyFlags) {
        BodyFlagView row;
        row.label = QString::fromStdString(flag.label);
        row.status = QString::fromStdString(flag.status);
        row.statusColor = flagStatusColor(flag.status);
        row.shaded = index % 2 == 0;
        v.flags.push_back(std::move(row));
        ++index;
    }
    return v;
}

}  // namespace kivo::components
