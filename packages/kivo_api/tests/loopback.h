#pragma once
// Test servers for the client tests.

#include "closed_port.h"
#include "test_server.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace kivo::api::testing {

// The shared test server, closing every connection after its answer so that tearing it down
// never waits for an idle keep-alive connection.
class Server : public kivo::test::TestServer {
public:
    Server() { raw().set_keep_alive_max_count(1); }
};

// Captures the raw bytes of one request head (the HTTP parser of the test server trims
// trailing blanks of header values, which some checks are about) and answers 200 "{}".
class RawCapture {
public:
    RawCapture() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                head_ += socket->readAll();
                if (head_.contains("\r\n\r\n")) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
                    socket->disconnectFromHost();
                }
            });
        });
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    const QByteArray& head() const { return head_; }

private:
    QTcpServer server_;
    QByteArray head_;
};

}  // namespace kivo::api::testing
