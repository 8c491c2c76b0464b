#pragma once
// The assessment an answer screen is made for, as QML passes it along: the record stays in
// C++ (shared, never turned into a map that C++ would read back), and QML sees typed
// properties of it. The screen models hand it out; AssessmentInputModel and the controls
// take it, and the values of the control, as they are.

#include "kivo_api/models/assessments/assessment_models.h"
#include "platform/record.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <utility>
#include <vector>

namespace kivo::components {

// One value a control offers.
struct AnswerValueView {
    Q_GADGET
    QML_VALUE_TYPE(answerValueView)
    Q_PROPERTY(qint64 id READ id)
    Q_PROPERTY(QString description READ description)
    Q_PROPERTY(QString value READ value)
    Q_PROPERTY(QString assessmentValueImage READ assessmentValueImage)

public:
    api::AvailableAssessmentValue record{};

    qint64 id() const { return record.id; }
    QString description() const { return QString::fromStdString(record.description); }
    QString value() const { return QString::fromStdString(record.value); }
    QString assessmentValueImage() const { return QString::fromStdString(record.assessmentValueImage); }
    bool operator==(const AnswerValueView&) const = default;
};

// The values a control offers, in order.
struct AnswerValues {
    Q_GADGET
    QML_VALUE_TYPE(answerValues)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(QList<kivo::components::AnswerValueView> items READ items)

public:
    std::vector<api::AvailableAssessmentValue> values{};

    int count() const { return int(values.size()); }
    QList<AnswerValueView> items() const {
        QList<AnswerValueView> out;
        out.reserve(qsizetype(values.size()));
        for (const auto& v : values) out.push_back(AnswerValueView{v});
        return out;
    }
    bool operator==(const AnswerValues&) const = default;
};

// The assessment itself; none until the screen has one.
struct AssessmentRecord {
    Q_GADGET
    QML_VALUE_TYPE(assessmentRecord)
    Q_PROPERTY(bool present READ present)
    Q_PROPERTY(QString assessmentVideo READ assessmentVideo)
    Q_PROPERTY(kivo::components::AnswerValues availableAssessmentValues READ availableAssessmentValues)

public:
    AssessmentRecord() = default;
    explicit AssessmentRecord(api::Assessment a)
        : assessment_(std::make_shared<const api::Assessment>(std::move(a))) {}

    bool present() const { return assessment_ != nullptr; }
    // Null when none.
    const api::Assessment* get() const { return assessment_.get(); }
    QString assessmentVideo() const {
        return assessment_ ? QString::fromStdString(assessment_->assessmentVideo) : QString();
    }
    AnswerValues availableAssessmentValues() const {
        return assessment_ ? AnswerValues{assessment_->availableAssessmentValues} : AnswerValues{};
    }
    bool operator==(const AssessmentRecord& o) const {
        if (assessment_ == o.assessment_) return true;
        return assessment_ && o.assessment_ && *assessment_ == *o.assessment_;
    }

private:
    std::shared_ptr<const api::Assessment> assessment_;
};

// The answers of an answer screen as its custom action hands them on (the relief flow takes
// them as they are): {id: answer} or {id: {left_value, right_value}}.
struct AssessmentAnswers {
    Q_GADGET
    QML_VALUE_TYPE(assessmentAnswers)

public:
    platform::ordered_json values = platform::ordered_json::object();
    bool operator==(const AssessmentAnswers&) const = default;
};

}  // namespace kivo::components
