#pragma once
// What the single assessment's screens show, one typed view per screen (QML reads them as
// model.view.<property>; assessment_screens.h has the models).

#include "kivo_components/common_widgets/enums.h"

#include "platform/record.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <boost/describe.hpp>

#include <cstdint>
#include <optional>

namespace kivo::components {

// The answer screen.
struct AssessmentContentView {
    Q_GADGET
    QML_VALUE_TYPE(assessmentContentView)
    Q_PROPERTY(QString actionText MEMBER actionText)
    Q_PROPERTY(QString sideWord MEMBER sideWord)
    Q_PROPERTY(QString identity MEMBER identity)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(bool hasVideo MEMBER hasVideo)
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(QString directions MEMBER directions)
    Q_PROPERTY(bool isValid MEMBER isValid)
    Q_PROPERTY(bool isBilateral MEMBER isBilateral)
    // A FormStatus value (an int: the 6.4 QML compiler cannot read an enum from a value type).
    Q_PROPERTY(int status READ formStatus)
    // The submission spinner replaces the action.
    Q_PROPERTY(bool submitting READ submitting)

public:
    KIVO_RECORD(AssessmentContentView)
    QString actionText{};  // "Confirm", "Confirm Side", "Confirm Values"
    QString sideWord{};    // "", "Left", "Right"
    QString identity{};    // of the answer control: a new one gives a fresh control
    QString heading{};
    bool hasVideo = false;
    QString question{};    // the question, or the label when it is empty
    QString directions{};  // the answering directions with a video, else the question
    bool isValid = false;  // the action is enabled
    FormSubmissionStatus status = FormSubmissionStatus::initial;
    platform::ordered_json mapValues = platform::ordered_json::object();  // for a custom action
    bool isBilateral = false;

    int formStatus() const { return toQml(status); }
    bool submitting() const { return status == FormSubmissionStatus::inProgress; }
    bool operator==(const AssessmentContentView&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentContentView, (),
                      (actionText, sideWord, identity, heading, hasVideo, question, directions,
                       isValid, status, mapValues, isBilateral))

// The completion dialog.
struct AssessmentCompleteView {
    Q_GADGET
    QML_VALUE_TYPE(assessmentCompleteView)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(bool showAllDone MEMBER showAllDone)
    Q_PROPERTY(bool showContinue READ showContinue)
    Q_PROPERTY(bool showSeeAll READ showSeeAll)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)
    Q_PROPERTY(bool hasVideo READ hasVideo)

public:
    KIVO_RECORD(AssessmentCompleteView)
    QString heading{};
    // The module was opened on this assessment: only "All Done", which closes the module.
    bool showAllDone = false;
    // The next assessment of the list category, when "Continue" leads to one.
    std::optional<std::int64_t> nextAssessmentId{};
    QString videoUrl{};

    bool showContinue() const { return !showAllDone && nextAssessmentId.has_value(); }
    bool showSeeAll() const { return !showAllDone; }
    bool hasVideo() const { return !videoUrl.isEmpty(); }
    bool operator==(const AssessmentCompleteView&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentCompleteView, (), (heading, showAllDone, nextAssessmentId, videoUrl))

// The information sheet.
struct AssessmentInfoView {
    Q_GADGET
    QML_VALUE_TYPE(assessmentInfoView)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)
    Q_PROPERTY(QStringList cues MEMBER cues)

public:
    QString videoUrl{};
    QStringList cues{};
    bool operator==(const AssessmentInfoView&) const = default;
};

}  // namespace kivo::components
