#include "platform/media/media_backend.h"

#include <QAudioDevice>
#include <QLibrary>
#include <QLibraryInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QThread>
#include <QtGlobal>

#include <memory>

#include <QCoro/QCoroSignal>

namespace kivo::platform {

namespace {

// The one loading of the process. Never destroyed: waiters may await its signal until exit.
class BackendLoader : public QObject {
    Q_OBJECT
public:
    enum class Stage { idle, loading, done };
    Stage stage = Stage::idle;
    bool available = false;
    QMediaDevices* devices = nullptr;  // see sharedMediaDevices()

    void start() {
        stage = Stage::loading;
        const QString file = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/multimedia/") +
                             qEnvironmentVariable("QT_MEDIA_BACKEND", preferredMediaBackend()) +
                             QStringLiteral("mediaplugin");
        // Mapping the plugin maps every library it needs; the integration's own loading then
        // finds them in memory. A plugin that is not found there is loaded as usual below.
        QThread* worker = QThread::create([file] {
            QLibrary library(file);
            library.load();  // stays loaded: QtMultimedia loads the same file next
        });
        worker->setObjectName(QStringLiteral("kivo-media-load"));
        connect(worker, &QThread::finished, this, [this, worker] {
            worker->deleteLater();
            finish();
        });
        worker->start(QThread::LowPriority);
    }

signals:
    void done();

private:
    void finish() {
        // The media integration is created here, on the GUI thread, where every later player
        // expects it.
        try {
            QMediaPlayer probe;
            available = probe.isAvailable();
            // The audio device list is made on first use and unguarded: made on two player
            // threads at once it was freed twice. Made here, before any player thread exists.
            QMediaDevices::audioOutputs();
            devices = new QMediaDevices(this);
        } catch (...) {
            available = false;
        }
        stage = Stage::done;
        emit done();
    }
};

BackendLoader& loader() {
    static auto* instance = new BackendLoader;
    return *instance;
}

}  // namespace

QString preferredMediaBackend() { return QStringLiteral("ffmpeg"); }

QString selectMediaBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", preferredMediaBackend().toUtf8());
    return qEnvironmentVariable("QT_MEDIA_BACKEND");
}

QCoro::Task<bool> prepareMediaBackend() {
    BackendLoader& l = loader();
    if (l.stage == BackendLoader::Stage::idle) l.start();
    if (l.stage != BackendLoader::Stage::done) co_await qCoro(&l, &BackendLoader::done);
    const bool available = l.available;
    co_return available;
}

bool mediaBackendPrepared() { return loader().stage == BackendLoader::Stage::done; }

QMediaDevices* sharedMediaDevices() { return loader().devices; }

void whenMediaBackendPrepared(QObject* context, std::function<void(bool available)> done) {
    BackendLoader& l = loader();
    if (l.stage == BackendLoader::Stage::done) {
        done(l.available);
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&l, &BackendLoader::done, context, [connection, done, &l] {
        QObject::disconnect(*connection);
        done(l.available);
    });
}

}  // namespace kivo::platform

#include "media_backend.moc"
