#include "platform/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace kivo::platform {

namespace {

QPointer<QNetworkAccessManager>& manager() {
    static QPointer<QNetworkAccessManager> instance;
    return instance;
}

// The manager's HTTP thread must end while the application object is whole: as a child it
// went only after the application had let go of itself, and an event its thread dispatched
// in between (a connection of a server going away) reached an application that was gone.
// Post routines run first in the application's destructor.
void deleteManager() { delete manager().data(); }

}  // namespace

QNetworkAccessManager* sharedNetworkAccessManager() {
    auto& m = manager();
    if (!m) {
        m = new QNetworkAccessManager(QCoreApplication::instance());
        if (QCoreApplication::instance()) qAddPostRoutine(deleteManager);
    }
    return m;
}

}  // namespace kivo::platform
