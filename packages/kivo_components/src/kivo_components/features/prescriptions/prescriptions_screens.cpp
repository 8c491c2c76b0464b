#include "kivo_components/features/prescriptions/prescriptions_screens.h"

#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>

namespace kivo::components {

int PrescriptionSectionView::titleLines(const QFont& font, qreal width) const {
    const QFontMetricsF metrics(font);
    const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    int most = 1;
    for (const auto& item : items) {
        int lines = 1;
        qreal used = -space;
        for (const QString& word : item.title.split(blanks)) {
            const qreal w = metrics.horizontalAdvance(word);
            if (used >= 0 && used + space + w > width) {
                ++lines;
                used = w;
            } else {
                used += space + w;
            }
        }
        most = std::max(most, lines);
    }
    return most;
}

QList<PrescriptionSectionView> sectionViews(const BodySegmentExercises& segments,
                                            std::vector<std::int64_t>* exerciseIds) {
    // In one pass from the records, as sectionViews(prescriptionSections(segments)) makes them,
    // without the copy of every exercise on the way.
    QList<PrescriptionSectionView> out;
    out.reserve(static_cast<qsizetype>(segments.size()));
    int next = 0;
    for (const auto& segment : segments) {
        PrescriptionSectionView view{.label = QString::fromStdString(segment.label).toUpper(), .items = {}};
        view.items.reserve(static_cast<qsizetype>(segment.prescribedExercises.size()));
        for (const auto& exercise : segment.prescribedExercises) {
            view.items.push_back(PrescriptionItemView{.index = next++,
                                                      .title = QString::fromStdString(exercise.name),
                                                      .imageUrl = QString::fromStdString(exercise.exerciseImage)});
            if (exerciseIds) exerciseIds->push_back(exercise.id);
        }
        out.push_back(std::move(view));
    }
    return out;
}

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
            std::vector<std::int64_t> ids;
            QList<PrescriptionSectionView> views = sectionViews(*segments, &ids);
            exerciseIds_ = std::move(ids);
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
    if (index < 0 || static_cast<std::size_t>(index) >= exerciseIds_.size() || !isBound()) return;
    if (auto* nav = navigatorOf(*container()))
        nav->push(prescriptionRoute(index, exerciseIds_[static_cast<std::size_t>(index)]));
}

}  // namespace kivo::components
