#include "kivo_components/features/assessments/assessments_list_model.h"

#include "state/variant.h"

#include <algorithm>
#include <stdexcept>

namespace kivo::components {

std::vector<AssessmentListRow> assessmentListRows(
    const std::vector<assessments::AssessmentCategory>& categories) {
    std::vector<AssessmentListRow> rows;
    for (const auto& category : categories) {
        if (!category.name.empty()) rows.push_back({.isHeading = true, .title = category.name});
        for (const auto& info : category.assessmentInfos)
            rows.push_back({.title = info.name,
                            .description = info.description,
                            .imageUrl = info.thumbnailUrl,
                            .isComplete = info.isComplete,
                            .assessmentId = info.assessmentId,
                            .serieId = info.serieId});
    }
    return rows;
}

RowChanges rowChanges(const std::vector<AssessmentListRow>& before,
                      const std::vector<AssessmentListRow>& after) {
    RowChanges c;
    c.common = int(std::min(before.size(), after.size()));
    for (int i = 0; i < c.common; ++i)
        if (!(before[std::size_t(i)] == after[std::size_t(i)])) c.changed.push_back(i);
    c.inserted = std::max(0, int(after.size()) - c.common);
    c.removed = std::max(0, int(before.size()) - c.common);
    return c;
}

AssessmentsListModel::AssessmentsListModel(QObject* parent) : QAbstractListModel(parent) {}

void AssessmentsListModel::setCategories(const QVariant& categories) {
    categories_ = categories;
    std::vector<AssessmentListRow> rows;
    if (categories.isValid() && !categories.isNull()) {
        try {
            rows = assessmentListRows(
                state::fromVariant<std::vector<assessments::AssessmentCategory>>(categories));
        } catch (const std::invalid_argument& e) {
            qWarning("AssessmentsListModel: unreadable categories: %s", e.what());
        }
    }
    setRows(std::move(rows));
    emit categoriesChanged();
}

void AssessmentsListModel::setRows(std::vector<AssessmentListRow> rows) {
    const RowChanges c = rowChanges(rows_, rows);
    if (c.changed.empty() && c.inserted == 0 && c.removed == 0) return;
    if (c.removed > 0) {
        beginRemoveRows({}, c.common, c.common + c.removed - 1);
        rows_.resize(std::size_t(c.common));
        endRemoveRows();
    }
    for (int i : c.changed) {
        rows_[std::size_t(i)] = rows[std::size_t(i)];
        emit dataChanged(index(i), index(i));
    }
    if (c.inserted > 0) {
        beginInsertRows({}, c.common, c.common + c.inserted - 1);
        rows_ = std::move(rows);
        endInsertRows();
    }
    if (c.inserted > 0 || c.removed > 0) emit countChanged();
}

int AssessmentsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant AssessmentsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size())) return {};
    const auto& r = rows_[std::size_t(index.row())];
    switch (role) {
    case IsHeadingRole: return r.isHeading;
    case TitleRole: return QString::fromStdString(r.title);
    case DescriptionRole: return QString::fromStdString(r.description);
    case ImageUrlRole: return QString::fromStdString(r.imageUrl);
    case IsCompleteRole: return r.isComplete;
    case AssessmentIdRole: return r.assessmentId ? QVariant(qlonglong(*r.assessmentId)) : QVariant();
    case SerieIdRole: return r.serieId ? QVariant(qlonglong(*r.serieId)) : QVariant();
    default: return {};
    }
}

QHash<int, QByteArray> AssessmentsListModel::roleNames() const {
    return {{IsHeadingRole, "isHeading"},     {TitleRole, "title"},
            {DescriptionRole, "description"}, {ImageUrlRole, "imageUrl"},
            {IsCompleteRole, "isComplete"},   {AssessmentIdRole, "assessmentId"},
            {SerieIdRole, "serieId"}};
}

}  // namespace kivo::components
