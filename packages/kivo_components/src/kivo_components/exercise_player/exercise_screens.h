#pragma once
// The C++ side of the timed exercise's screens, declared once by their QML:
//
//   ExercisePlayerModel     the exercise: video, countdown, spoken audio, cue list and the
//                           audio settings sheet (the prescription player and the workout
//                           exercise screen lay it out their own way; the gallery shows one)
//   AudioSettingsSheetModel PrescriptionAudioSettingsContent.qml, AudioSettingsContent.qml
//
// ExercisePlayerModel takes its inputs as properties (set once, before it is complete) and
// starts its ExerciseSession when bound: the session creates the video controller, the
// countdown and the audio player, and goes with the model.

#include "kivo_components/exercise_player/exercise_views.h"

#include "exercise/exercise_session.h"

#include "state/qml_screen.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace kivo::components {

class ExercisePlayerModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::ExerciseKind::Value kind READ kind WRITE setKind NOTIFY inputsChanged)
    // D, whole seconds.
    Q_PROPERTY(int durationSeconds READ durationSeconds WRITE setDurationSeconds NOTIFY inputsChanged)
    Q_PROPERTY(QString nameAudioUrl READ nameAudioUrl WRITE setNameAudioUrl NOTIFY inputsChanged)
    Q_PROPERTY(QString formTipAudioUrl READ formTipAudioUrl WRITE setFormTipAudioUrl NOTIFY inputsChanged)
    // The video's URL, and its cached local file when there is one (a path; empty: none).
    Q_PROPERTY(QString videoUrl READ videoUrl WRITE setVideoUrl NOTIFY inputsChanged)
    Q_PROPERTY(QString videoFile READ videoFile WRITE setVideoFile NOTIFY inputsChanged)
    Q_PROPERTY(kivo::components::ExercisePlayerView view READ view NOTIFY viewChanged)
    // Only the timer text follows the countdown's seconds.
    Q_PROPERTY(QString timerText READ timerText NOTIFY timerTextChanged)

public:
    using ScreenModel::ScreenModel;
    ~ExercisePlayerModel() override;

    ExerciseKind::Value kind() const { return kind_; }
    void setKind(ExerciseKind::Value k);
    int durationSeconds() const { return duration_; }
    void setDurationSeconds(int d);
    QString nameAudioUrl() const { return nameAudioUrl_; }
    void setNameAudioUrl(const QString& u);
    QString formTipAudioUrl() const { return formTipAudioUrl_; }
    void setFormTipAudioUrl(const QString& u);
    QString videoUrl() const { return videoUrl_; }
    void setVideoUrl(const QString& u);
    QString videoFile() const { return videoFile_; }
    void setVideoFile(const QString& f);

    const ExercisePlayerView& view() const { return view_; }
    QString timerText() const { return timerText_; }

    // Play/pause.
    Q_INVOKABLE void togglePlay();
    // The previous control's single tap: the exercise from its full duration.
    Q_INVOKABLE void restart();
    // Pauses everything (next, leaving).
    Q_INVOKABLE void pause();
    // Plays on from where it was paused (the playlist is not rebuilt).
    Q_INVOKABLE void resume();
    // The info/clock button.
    Q_INVOKABLE void toggleCues();
    // The sound button; and the sheet's close control or confirm (either closes it once).
    Q_INVOKABLE void openAudioSettings();
    Q_INVOKABLE void closeAudioSettings();
    // Shows the video in a VideoOutput (its videoSink).
    Q_INVOKABLE void attachVideo(QVideoSink* sink);

    // The session, once bound (tests).
    exercise::ExerciseSession* session() const { return session_.get(); }

signals:
    void inputsChanged();
    void viewChanged();
    void timerTextChanged();
    // The countdown reached 0: the screen goes on its own way.
    void ended();

protected:
    void bind() override;

private:
    void refresh();

    ExerciseKind::Value kind_ = ExerciseKind::Prescription;
    int duration_ = 0;
    QString nameAudioUrl_;
    QString formTipAudioUrl_;
    QString videoUrl_;
    QString videoFile_;
    std::unique_ptr<exercise::ExerciseSession> session_;
    std::vector<QPointer<QVideoSink>> sinks_;
    ExercisePlayerView view_;
    QString timerText_;
    bool ended_ = false;
};

class AudioSettingsSheetModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::ExerciseKind::Value kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(kivo::components::AudioSettingsSheetView view READ view NOTIFY viewChanged)

public:
    using ScreenModel::ScreenModel;

    ExerciseKind::Value kind() const { return kind_; }
    void setKind(ExerciseKind::Value k);
    const AudioSettingsSheetView& view() const { return view_; }

    // Each inverts its flag in the sheet's holder at once; there is no cancel.
    Q_INVOKABLE void setAudioName();
    Q_INVOKABLE void setTimingCues();
    Q_INVOKABLE void setFormTips();

signals:
    void kindChanged();
    void viewChanged();

protected:
    void bind() override;

private:
    exercise::AudioSettingsToggles* toggles() const;

    ExerciseKind::Value kind_ = ExerciseKind::Prescription;
    AudioSettingsSheetView view_;
};

}  // namespace kivo::components
