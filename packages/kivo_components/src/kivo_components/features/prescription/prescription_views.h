#pragma once
// What the prescription player and its "get ready" preview show, typed for QML
// (prescription_screens.h has the models).

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

// The exercise the player plays, once its video file is known: the inputs of its
// ExercisePlayerModel and what the screen writes.
struct PrescriptionScreenView {
    Q_GADGET
    QML_VALUE_TYPE(prescriptionScreenView)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int durationSeconds MEMBER durationSeconds)
    Q_PROPERTY(QString nameAudioUrl MEMBER nameAudioUrl)
    Q_PROPERTY(QString formTipAudioUrl MEMBER formTipAudioUrl)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)
    // The cached video file's path; "" for none (the player streams meanwhile).
    Q_PROPERTY(QString videoFile MEMBER videoFile)
    Q_PROPERTY(QStringList cues MEMBER cues)

public:
    QString name{};
    int durationSeconds = 0;
    QString nameAudioUrl{};
    QString formTipAudioUrl{};
    QString videoUrl{};
    QString videoFile{};
    QStringList cues{};
    bool operator==(const PrescriptionScreenView&) const = default;
};

struct PrescriptionPreviewView {
    Q_GADGET
    QML_VALUE_TYPE(prescriptionPreviewView)
    Q_PROPERTY(QString timerText MEMBER timerText)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)

public:
    QString timerText{};  // "0:05" first
    QString name{};
    QString videoUrl{};
    bool operator==(const PrescriptionPreviewView&) const = default;
};

}  // namespace kivo::components
