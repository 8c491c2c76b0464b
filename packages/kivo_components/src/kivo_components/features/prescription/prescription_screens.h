#pragma once
// The C++ side of the prescription player, one model per screen, declared once by its QML:
//
//   PrescriptionPageModel     PrescriptionPage.qml      loading / error / data of the exercise
//   PrescriptionScreenModel   PrescriptionScreen.qml    the exercise and its cached video file
//   PrescriptionContentModel  PrescriptionContent.qml   the player's steps, beside the
//                                                       ExercisePlayerModel that plays it
//   PrescriptionPreviewModel  PrescriptionPreviewDialog.qml   the 5 s "get ready" preview
//
// The control table (the exercise itself, play/pause, info/clock and the sound sheet, is the
// ExercisePlayerModel's):
//   previous, tap          restart the exercise from its full duration
//   previous, double tap   only with an index and an exercise before it: that exercise's
//                          page replaces this one (no preview)
//   next                   pause, then the step to the next exercise
//   countdown's end        the step to the next exercise, without pausing
// The step to the next exercise: the custom action (the relief flow) when there is one;
// else the preview of the next exercise when the list gives one; else nothing.
// Once the exercise's video plays, the next exercise's video is fetched into the file cache,
// so the player the preview opens plays it from disk.

#include "kivo_components/features/prescription/prescription_steps.h"
#include "kivo_components/features/prescription/prescription_views.h"

#include "state/qml_screen.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kivo::platform {
class Clock;
class Countdown;
}  // namespace kivo::platform

namespace kivo::components {

class ExercisePlayerModel;

// Route "prescription": loads the exercise `prescribedExerciseId`.
class PrescriptionPageModel : public state::IdScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString prescribedExerciseId READ idText WRITE setIdText NOTIFY idChanged)
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)

public:
    using IdScreenModel::IdScreenModel;
    void setPrescribedExerciseId(const QString& id) { setIdText(id); }
    state::AsyncDisplay::Value display() const { return display_; }

signals:
    void displayChanged();

protected:
    void bind() override;

private:
    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
};

// The exercise's video: looked up in the cache (a miss starts caching it and gives none, and
// the player streams). Its view is complete before the display turns to data, so the player
// is made once with everything it needs.
class PrescriptionScreenModel : public state::IdScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString prescribedExerciseId READ idText WRITE setIdText NOTIFY idChanged)
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)
    Q_PROPERTY(kivo::components::PrescriptionScreenView view READ view NOTIFY displayChanged)

public:
    using IdScreenModel::IdScreenModel;
    ~PrescriptionScreenModel() override;
    void setPrescribedExerciseId(const QString& id) { setIdText(id); }
    state::AsyncDisplay::Value display() const { return display_; }
    const PrescriptionScreenView& view() const { return view_; }

signals:
    void displayChanged();

protected:
    void bind() override;

private:
    void bindVideo(const prescriptions::PrescribedExercise& exercise);

    bool videoBound_ = false;
    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
    PrescriptionScreenView view_;
};

class PrescriptionContentModel : public state::IdScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString prescribedExerciseId READ idText WRITE setIdText NOTIFY idChanged)
    // The place in the flat sequence as decimal text; "" for none (the relief flow).
    Q_PROPERTY(QString index READ index WRITE setIndex NOTIFY inputsChanged)
    Q_PROPERTY(bool hasCustomAction READ hasCustomAction WRITE setHasCustomAction NOTIFY inputsChanged)
    // The model that plays the exercise.
    Q_PROPERTY(kivo::components::ExercisePlayerModel* exercise READ exercise WRITE setExercise
                   NOTIFY inputsChanged)
    Q_PROPERTY(bool hasDoubleTapPrevious READ hasDoubleTapPrevious NOTIFY stepsChanged)
    // The next exercise's video is in the file cache (fetched while this one plays).
    Q_PROPERTY(bool nextVideoCached READ nextVideoCached NOTIFY nextVideoCachedChanged)

public:
    using IdScreenModel::IdScreenModel;
    ~PrescriptionContentModel() override;

    void setPrescribedExerciseId(const QString& id) { setIdText(id); }
    QString index() const { return index_; }
    void setIndex(const QString& index);
    bool hasCustomAction() const { return hasCustomAction_; }
    void setHasCustomAction(bool has);
    ExercisePlayerModel* exercise() const { return exercise_; }
    void setExercise(ExercisePlayerModel* exercise);
    bool hasDoubleTapPrevious() const { return previous_.has_value(); }
    bool nextVideoCached() const { return nextVideoCached_; }

    Q_INVOKABLE void tapPrevious();
    Q_INVOKABLE void doubleTapPrevious();
    Q_INVOKABLE void tapNext();

signals:
    void inputsChanged();
    void stepsChanged();
    void nextVideoCachedChanged();
    void customActionRequested();

protected:
    void bind() override;

private:
    void stepToNext();
    void exerciseChanged();
    void prefetchNext();
    void setNextVideoCached();

    QString index_;
    bool hasCustomAction_ = false;
    QPointer<ExercisePlayerModel> exercise_;
    std::optional<std::int64_t> flatIndex_;
    prescriptions::NextPrescription next_;
    std::optional<PrescriptionTarget> previous_;
    bool videoPlaying_ = false;
    bool prefetched_ = false;
    bool nextVideoCached_ = false;
};

// Route "prescription-preview": "get ready" for the exercise at `index`, five seconds, then
// its page replaces the player; the back arrow only closes the preview, the next arrow goes
// at once. The screen is kept on while it counts down.
class PrescriptionPreviewModel : public state::IdScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString prescribedExerciseId READ idText WRITE setIdText NOTIFY idChanged)
    Q_PROPERTY(QString index READ index WRITE setIndex NOTIFY inputsChanged)
    // Shown at once; the exercise itself is loaded meanwhile for the page that follows.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY inputsChanged)
    Q_PROPERTY(QString videoUrl READ videoUrl WRITE setVideoUrl NOTIFY inputsChanged)
    Q_PROPERTY(kivo::components::PrescriptionPreviewView view READ view NOTIFY viewChanged)

public:
    explicit PrescriptionPreviewModel(QObject* parent = nullptr);
    ~PrescriptionPreviewModel() override;

    void setPrescribedExerciseId(const QString& id) { setIdText(id); }
    QString index() const { return index_; }
    void setIndex(const QString& index);
    QString name() const { return view_.name; }
    void setName(const QString& name);
    QString videoUrl() const { return view_.videoUrl; }
    void setVideoUrl(const QString& url);
    const PrescriptionPreviewView& view() const { return view_; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void next();

signals:
    void inputsChanged();
    void viewChanged();

protected:
    void bind() override;

private:
    void setSeconds(std::int64_t seconds);
    void leave(bool toNext);

    QString index_;
    PrescriptionPreviewView view_;
    std::shared_ptr<platform::Clock> clock_;  // the module's, taken when bound
    std::unique_ptr<platform::Countdown> countdown_;
    struct ScreenOn;
    std::unique_ptr<ScreenOn> screenOn_;
    bool left_ = false;
};

// The preview's countdown.
inline constexpr std::int64_t kPreviewMs = 5000;

// The preview's countdown text for the whole seconds still to wait.
QString previewTimerText(std::int64_t seconds);

// The player's inputs for an exercise and its cached video file ("" for none).
PrescriptionScreenView prescriptionScreenView(const prescriptions::PrescribedExercise& exercise,
                                              const QString& videoFile);

}  // namespace kivo::components
