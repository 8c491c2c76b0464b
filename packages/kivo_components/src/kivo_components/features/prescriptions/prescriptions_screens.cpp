#include "kivo_components/features/prescriptions/prescriptions_screens.h"

#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

namespace kivo::components {

QList<PrescriptionSectionView> sectionViews(const std::vector<PrescriptionListSection>& sections) {
    QList<PrescriptionSectionView> out;
    for (const auto& section : sections) {
        PrescriptionSectionView view{.label = QString::fromStdString(section.label), .items = {}};
        for (const auto& item : section.items)
            view.items.push_back(PrescriptionItemView{.index = static_cast<int>(item.index),
                                                      .title = QString::fromStdString(item.title),
                                                      .imageUrl = QString::fromStdString(item.imageUrl)});
        out.push_back(std::move(view));
    }
    return out;
}

PrescriptionsPageModel::~PrescriptionsPageModel() { unbind(); }

void PrescriptionsPageModel::bind() {
    watch(prescriptionsProvider, [this](const state::AsyncValue<BodySegmentExercises>& value) {
        const auto display = state::asyncDisplay(value);
        // The data shown stays while a refresh brings it again.
        if (const auto* segments = value.dataOrNull(); segments && display == state::AsyncDisplay::Data) {
            const auto sections = prescriptionSections(*segments);
            std::vector<PrescriptionListItem> items;
            for (const auto& s : sections) items.insert(items.end(), s.items.begin(), s.items.end());
            QList<PrescriptionSectionView> views = sectionViews(sections);
            items_ = std::move(items);
            if (views != sections_) {
                sections_ = std::move(views);
                emit sectionsChanged();
            }
        }
        if (display != display_) {
            display_ = display;
            emit displayChanged();
        }
    });
}

void PrescriptionsPageModel::open(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size() || !isBound()) return;
    const PrescriptionListItem& item = items_[static_cast<std::size_t>(index)];
    if (auto* nav = navigatorOf(*container())) nav->push(prescriptionRoute(item.index, item.prescribedExerciseId));
}

}  // namespace kivo::components
