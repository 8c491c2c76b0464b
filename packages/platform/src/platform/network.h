#pragma once
// The module keeps one QNetworkAccessManager for its whole life: connections are reused,
// and destroying a manager while a reply is awaited would crash the awaiting coroutine.

class QNetworkAccessManager;

namespace kivo::platform {

// Created on first use, parented to the application object, never destroyed before it.
QNetworkAccessManager* sharedNetworkAccessManager();

}  // namespace kivo::platform
