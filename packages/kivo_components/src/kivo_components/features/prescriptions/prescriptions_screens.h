#pragma once
// The C++ side of the prescriptions list (PrescriptionsPage.qml): loading / error / data of
// the user's prescriptions, the sections to draw, and the tap on an exercise, which opens
// the player with the exercise's place in the flat sequence.

#include "kivo_components/features/prescriptions/prescriptions_list.h"

#include "state/qml_screen.h"

#include <QFont>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kivo::components {

struct PrescriptionItemView {
    Q_GADGET
    QML_VALUE_TYPE(prescriptionItemView)
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)

public:
    int index = 0;
    QString title{};
    QString imageUrl{};  // "" for none
    bool operator==(const PrescriptionItemView&) const = default;
};

struct PrescriptionSectionView {
    Q_GADGET
    QML_VALUE_TYPE(prescriptionSectionView)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QList<kivo::components::PrescriptionItemView> items MEMBER items)

public:
    QString label{};
    QList<PrescriptionItemView> items{};
    // The most lines any of the items' titles wraps to, word by word, at `width` in `font`
    // (the row keeps room for them under its cards).
    Q_INVOKABLE int titleLines(const QFont& font, qreal width) const;
    bool operator==(const PrescriptionSectionView&) const = default;
};

// Route "prescriptions".
class PrescriptionsPageModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)
    // Empty for a user without prescriptions.
    Q_PROPERTY(QList<kivo::components::PrescriptionSectionView> sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY sectionsChanged)

public:
    using ScreenModel::ScreenModel;
    ~PrescriptionsPageModel() override;

    state::AsyncDisplay::Value display() const { return display_; }
    QList<PrescriptionSectionView> sections() const { return sections_; }
    bool isEmpty() const { return exerciseIds_.empty(); }

    // The exercise at `index` of the flat sequence was tapped: its player opens over the list.
    Q_INVOKABLE void open(int index);

signals:
    void displayChanged();
    void sectionsChanged();

protected:
    void bind() override;

private:
    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
    std::vector<std::int64_t> exerciseIds_;  // the prescribed exercises' ids, by index
    QList<PrescriptionSectionView> sections_;
};

QList<PrescriptionSectionView> sectionViews(const std::vector<PrescriptionListSection>& sections);
// The same views straight from the segments; each exercise's id is appended to exerciseIds
// (when given) in the order of the flat sequence.
QList<PrescriptionSectionView> sectionViews(const BodySegmentExercises& segments,
                                            std::vector<std::int64_t>* exerciseIds = nullptr);

}  // namespace kivo::components
