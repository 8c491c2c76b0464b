#include "platform/media/media_backend.h"

#include <QtGlobal>

namespace kivo::platform {

QString preferredMediaBackend() { return QStringLiteral("ffmpeg"); }

QString selectMediaBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", preferredMediaBackend().toUtf8());
    return qEnvironmentVariable("QT_MEDIA_BACKEND");
}

}  // namespace kivo::platform
