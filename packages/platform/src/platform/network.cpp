#include "platform/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace kivo::platform {

QNetworkAccessManager* sharedNetworkAccessManager() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

}  // namespace kivo::platform
