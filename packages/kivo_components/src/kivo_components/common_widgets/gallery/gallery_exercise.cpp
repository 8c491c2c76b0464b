#include "kivo_components/common_widgets/gallery/gallery_exercise.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kivo::components {

namespace {
QString demoFile(const QString& relative) {
    const QString path = QDir(QStringLiteral(KIVO_DEMO_MEDIA_DIR)).filePath(relative);
    return QFileInfo::exists(path) ? path : QString();
}
QString demoUrl(const QString& relative) {
    const QString path = demoFile(relative);
    return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
}
}  // namespace

QString GalleryExercise::videoUrl() const { return demoUrl(QStringLiteral("video/exercise-bodyweight-squat.mp4")); }
QString GalleryExercise::videoFile() const { return demoFile(QStringLiteral("video/exercise-bodyweight-squat.mp4")); }
QString GalleryExercise::nameAudioUrl() const {
    return demoUrl(QStringLiteral("audio/exercise-bodyweight-squat-name.mp3"));
}
QString GalleryExercise::formTipAudioUrl() const {
    return demoUrl(QStringLiteral("audio/exercise-bodyweight-squat-tip.mp3"));
}
QStringList GalleryExercise::cues() const {
    return {QStringLiteral("Sit your hips back."), QStringLiteral("Keep your chest up."),
            QStringLiteral("Drive up through your heels.")};
}

}  // namespace kivo::components
