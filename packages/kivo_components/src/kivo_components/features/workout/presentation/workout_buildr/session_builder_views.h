#pragma once
// What the session builder's screens show, one typed view per screen (QML reads them as
// model.view.<property>). Ids reach QML as text: an equipment id is any 64-bit number.

#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_rules.h"

#include <QMetaType>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

// One answer button (CustomRectableButton).
struct BuilderAnswerView {
    Q_GADGET
    QML_VALUE_TYPE(builderAnswerView)
    Q_PROPERTY(QString answerId MEMBER answerId)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(int width MEMBER width)
    Q_PROPERTY(int height MEMBER height)

public:
    QString answerId{};
    QString text{};
    bool selected = false;
    int width = 0;
    int height = 0;
    bool operator==(const BuilderAnswerView&) const = default;
};

// One panel of the list.
struct BuilderQuestionView {
    Q_GADGET
    QML_VALUE_TYPE(builderQuestionView)
    Q_PROPERTY(QString questionId MEMBER questionId)
    Q_PROPERTY(QString panelKey MEMBER panelKey)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString prompt MEMBER prompt)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString answersSelected MEMBER answersSelected)
    Q_PROPERTY(bool completed MEMBER completed)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QList<kivo::components::BuilderAnswerView> answers MEMBER answers)

public:
    QString questionId{};
    QString panelKey{};         // "question-<id>"
    QString title{};            // the question's type: "Time", "Equipment", ...
    QString prompt{};
    QString icon{};             // asset path
    QString answersSelected{};  // one line per selected answer
    bool completed = false;     // the completed-status icon shows
    bool enabled = false;       // the panel opens when tapped
    QList<BuilderAnswerView> answers{};
    bool operator==(const BuilderQuestionView&) const = default;
};

// The builder with its questions.
struct SessionBuilderView {
    Q_GADGET
    QML_VALUE_TYPE(sessionBuilderView)
    Q_PROPERTY(QString listKey MEMBER listKey)
    Q_PROPERTY(QList<kivo::components::BuilderQuestionView> questions MEMBER questions)
    Q_PROPERTY(bool buildEnabled MEMBER buildEnabled)

public:
    QString listKey{};        // "list-questions-<currentKey>": a new key closes every panel
    QList<BuilderQuestionView> questions{};
    bool buildEnabled = false;
    // The panel of question `index`; an empty one before the questions are there.
    Q_INVOKABLE kivo::components::BuilderQuestionView questionAt(int index) const {
        return index >= 0 && index < questions.size() ? questions.at(index) : BuilderQuestionView{};
    }
    bool operator==(const SessionBuilderView&) const = default;
};

SessionBuilderView sessionBuilderView(const workout::Questions& questions, bool buildEnabled,
                                      int currentKey);

}  // namespace kivo::components
