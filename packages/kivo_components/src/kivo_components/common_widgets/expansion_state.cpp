#include "kivo_components/common_widgets/expansion_state.h"

#include <algorithm>

namespace kivo::components {

std::vector<PanelRadioState::Callback> PanelRadioState::toggle(int index, const std::vector<int>& values) {
    if (index < 0 || index >= static_cast<int>(values.size())) return {};
    std::vector<Callback> calls;
    const bool wasOpen = isOpen(values[static_cast<std::size_t>(index)]);
    for (int j = 0; j < static_cast<int>(values.size()); ++j)
        if (j != index && isOpen(values[static_cast<std::size_t>(j)])) calls.push_back({j, false});
    if (wasOpen)
        open_.reset();
    else
        open_ = values[static_cast<std::size_t>(index)];
    calls.push_back({index, !wasOpen});
    return calls;
}

void KivoExpansionPanelListState::toggle(int index, const QList<int>& values) {
    const auto before = state_.openValue();
    const auto calls = state_.toggle(index, std::vector<int>(values.begin(), values.end()));
    if (state_.openValue() != before) emit openValueChanged();
    for (const auto& c : calls) emit expansionCallback(c.index, c.isOpen);
}

void ExpandedTileController::setExpanded(bool expanded) {
    if (expanded_ == expanded) return;
    expanded_ = expanded;
    emit isExpandedChanged();
}

void ExpandedTileListState::setItemCount(int count) {
    if (sized_) return;
    sized_ = true;
    for (int i = 0; i < std::max(0, count); ++i) controllers_.push_back(new ExpandedTileController(this));
    emit itemCountChanged();
}

void ExpandedTileListState::setMaxOpened(int n) {
    if (n < 1 || n == maxOpened_) return;
    maxOpened_ = n;
    emit maxOpenedChanged();
}

ExpandedTileController* ExpandedTileListState::controller(int index) const {
    if (index < 0 || index >= itemCount()) return nullptr;
    return controllers_[static_cast<std::size_t>(index)];
}

void ExpandedTileListState::tileTapped(int index) {
    ExpandedTileController* c = controller(index);
    if (!c) return;
    std::erase(open_, index);
    if (c->isExpanded()) {
        // Full record: the oldest open tile closes (with one allowed, the one open tile).
        while (static_cast<int>(open_.size()) >= maxOpened_) {
            controller(open_.front())->collapse();
            open_.erase(open_.begin());
        }
        open_.push_back(index);
    }
}

QList<int> ExpandedTileListState::openTiles() const { return QList<int>(open_.begin(), open_.end()); }

}  // namespace kivo::components
