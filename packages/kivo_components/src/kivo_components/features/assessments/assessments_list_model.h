#pragma once
// The rows of the assessment list: a heading for each named category, then one row per
// entry. QML sets `categories` to the data of assessmentsProvider (maps as the bridge gives
// them); only rows that really changed are reported, so a refresh that brings the same
// catalogue again keeps every delegate (and its loaded picture) and the scroll position.

#include "assessments_repository/assessments_repository.h"

#include <QAbstractListModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::components {

struct AssessmentListRow {
    bool isHeading = false;
    std::string title{};  // the category name, or the entry's name
    std::string description{};
    std::string imageUrl{};
    bool isComplete = false;
    std::optional<std::int64_t> assessmentId{};
    std::optional<std::int64_t> serieId{};
    bool operator==(const AssessmentListRow&) const = default;
};

// Categories in order; a heading only for a category whose name is not empty.
std::vector<AssessmentListRow> assessmentListRows(
    const std::vector<assessments::AssessmentCategory>& categories);

// How the rows in view turn into the new ones: rows [0, common) that differ are changed,
// then rows are appended or removed at the end.
struct RowChanges {
    std::vector<int> changed{};
    int common = 0;   // rows kept in place (changed or not)
    int inserted = 0; // appended after them
    int removed = 0;  // removed after them
    bool operator==(const RowChanges&) const = default;
};
RowChanges rowChanges(const std::vector<AssessmentListRow>& before,
                      const std::vector<AssessmentListRow>& after);

class AssessmentsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant categories READ categories WRITE setCategories NOTIFY categoriesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IsHeadingRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        ImageUrlRole,
        IsCompleteRole,
        AssessmentIdRole,  // undefined in QML when absent
        SerieIdRole,       // undefined in QML when absent
    };

    explicit AssessmentsListModel(QObject* parent = nullptr);

    QVariant categories() const { return categories_; }
    // A list of category maps (keys = field names). Anything unreadable shows no rows.
    void setCategories(const QVariant& categories);
    void setRows(std::vector<AssessmentListRow> rows);
    const std::vector<AssessmentListRow>& rows() const { return rows_; }
    int count() const { return int(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void categoriesChanged();
    void countChanged();

private:
    QVariant categories_;
    std::vector<AssessmentListRow> rows_;
};

}  // namespace kivo::components
