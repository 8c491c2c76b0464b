#pragma once
// The processes of an end-to-end run: the demo backend (its base URL read from its first
// line, its request log read over HTTP), optionally behind the backend contract's validating
// proxy, and kivo-host speaking the stdio line protocol.

#include "test_cores.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace kivo::e2e {

using json = nlohmann::ordered_json;

// Stops a child process: SIGTERM (or closing its input first), then a kill if it lingers.
inline void stop(QProcess& p, int graceMs = 5000) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(kivo::test::scaledMs(graceMs))) {
        p.kill();
        p.waitForFinished(kivo::test::scaledMs(2000));
    }
}

// Reads a child's first line, "listening on http://127.0.0.1:PORT"; false when another line
// or none comes within timeoutMs.
inline bool readListeningLine(QProcess& process, QString* url, int* port, QString* why, int timeoutMs) {
    QByteArray first;
    while (!first.contains('\n')) {
        if (!process.waitForReadyRead(kivo::test::scaledMs(timeoutMs))) {
            *why = "printed no address";
            return false;
        }
        first += process.readAll();
    }
    const auto line = QString::fromUtf8(first.left(first.indexOf('\n')));
    const auto m = QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:(\\d+))$"))
                       .match(line.trimmed());
    if (!m.hasMatch()) {
        *why = "unexpected first line: " + line;
        return false;
    }
    *url = m.captured(1);
    *port = m.captured(2).toInt();
    return true;
}

// The backend contract's validating proxy in front of an upstream (tools/contract:
// contract_proxy.py with Prism, on free loopback ports). It forwards everything and records,
// per request, the violations of docs/openapi.yaml in the request and in the answer.
class ContractProxy {
public:
    bool start(const QString& upstream) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(KIVO_PYTHON), {QStringLiteral(KIVO_CONTRACT_PROXY), "proxy", upstream, "--quiet"});
        if (!process_.waitForStarted(kivo::test::scaledMs(5000))) return fail("did not start: " + process_.errorString());
        // Prism's start takes a Node.js process and the document's parse: slow on a loaded machine.
        QString why;
        if (!readListeningLine(process_, &baseUrl_, &port_, &why, 60000)) return fail(why);
        return true;
    }
    ~ContractProxy() { kivo::e2e::stop(process_); }
    bool running() const { return process_.state() == QProcess::Running; }
    QString baseUrl() const { return baseUrl_; }
    QString error() const { return error_; }

    // {"requests", "endpoints": [{endpoint, operation, requests, request, response}],
    //  "violations": [{endpoint, operation, side, field, status, message}]}, or nullopt.
    std::optional<json> report() const {
        const auto body = get("/__contract/report");
        if (!body) return std::nullopt;
        json j = json::parse(*body, nullptr, false);
        if (j.is_discarded() || !j.contains("violations")) return std::nullopt;
        return j;
    }
    // The same as a table per endpoint.
    std::string table() const { return get("/__contract/report?format=text").value_or("(no report)\n"); }

private:
    std::optional<std::string> get(const std::string& path) const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(kivo::test::scaled(std::chrono::seconds(5)));
        auto res = client.Get(path.c_str());
        if (!res || res->status != 200) return std::nullopt;
        return res->body;
    }
    bool fail(const QString& why) {
        error_ = "the contract proxy " + why;
        return false;
    }
    QProcess process_;
    QString baseUrl_;
    QString error_;
    int port_ = 0;
};

// Whether the module reaches the demo backend through the contract's validating proxy.
enum class Contract { unchecked, checked };

class DemoBackend {
public:
    // Starts kivo-demo-backend on a free port (with `extra` options); false (with error())
    // when it does not come up. Checked: baseUrl() is the validating proxy in front of it,
    // and expectContractKept() fails the test on every violation seen.
    bool start(QStringList extra = {}, Contract contract = Contract::unchecked) {
        extra_ = extra;
        if (!launch(0)) return false;
        if (contract == Contract::checked && !contract_.start(baseUrl_)) return fail(contract_.error());
        return true;
    }
    // Ends the process: its port refuses connections until restart().
    void stop() { kivo::e2e::stop(process_); }
    // Starts it again on the same port with the same options.
    bool restart() {
        stop();
        return launch(port_);
    }
    // A request to a control endpoint; true on status 200.
    bool post(const std::string& path, const json& body, const std::string& method = "POST") const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(kivo::test::scaled(std::chrono::seconds(2)));
        const auto res = method == "DELETE" ? client.Delete(path.c_str())
                                            : client.Post(path.c_str(), body.dump(), "application/json");
        return res && res->status == 200;
    }

private:
    bool launch(int port) {
        QStringList args{"--port", QString::number(port)};
        args << extra_;
        if (QDir(QStringLiteral(KIVO_DEMO_MEDIA_DIR)).exists())
            args << "--media-dir" << QStringLiteral(KIVO_DEMO_MEDIA_DIR);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(KIVO_DEMO_BACKEND_BIN), args);
        if (!process_.waitForStarted(kivo::test::scaledMs(5000))) return fail("did not start: " + process_.errorString());
        QString why;
        if (!readListeningLine(process_, &baseUrl_, &port_, &why, 10000)) return fail(why);
        return true;
    }

public:
    ~DemoBackend() { kivo::e2e::stop(process_); }

    // Where the module connects: the validating proxy when the contract is checked.
    QString baseUrl() const { return contract_.running() ? contract_.baseUrl() : baseUrl_; }
    QString error() const { return error_; }

    // Prints the contract table per endpoint and fails the running test once per violation,
    // naming the endpoint and the field. Nothing when the contract is not checked.
    void expectContractKept() const {
        if (!contract_.running()) return;
        const auto report = contract_.report();
        std::printf("%s", contract_.table().c_str());
        if (!report) {
            ADD_FAILURE() << "the contract proxy gave no report";
            return;
        }
        for (const auto& v : (*report)["violations"])
            ADD_FAILURE() << "backend contract violated by the " << v.value("side", "") << " of "
                          << v.value("endpoint", "") << " (" << v.value("operation", "") << ", "
                          << v.value("path", "") << ", status " << v.value("status", 0) << "): "
                          << v.value("field", "") << ": " << v.value("message", "");
    }

    // The request log (GET /__control/log); nullopt when it cannot be read.
    std::optional<json> log() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(kivo::test::scaled(std::chrono::seconds(2)));
        auto res = client.Get("/__control/log");
        if (!res || res->status != 200) return std::nullopt;
        const json body = json::parse(res->body, nullptr, false);
        if (body.is_discarded() || !body.contains("result") || !body["result"].is_array()) return std::nullopt;
        return body["result"];
    }

private:
    bool fail(const QString& why) {
        error_ = "kivo-demo-backend " + why;
        return false;
    }
    QProcess process_;
    ContractProxy contract_;
    QStringList extra_;
    QString baseUrl_;
    QString error_;
    int port_ = 0;
};

class Host {
public:
    // Starts `kivo-host --channel stdio` on the caller's display with its caches in a
    // temporary folder.
    bool start() {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.path() + "/cache");
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + "/data");
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + "/config");
        process_.setProcessEnvironment(env);
        // Its warnings go to the test's own output (an unread pipe could fill up and stall it).
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(KIVO_HOST_BIN),
                       {"--channel", "stdio", "--cache-dir", home_.path() + "/media"});
        return process_.waitForStarted(kivo::test::scaledMs(5000));
    }
    ~Host() {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();  // the host ends when its input closes
            if (!process_.waitForFinished(kivo::test::scaledMs(5000))) stop(process_);
        }
    }

    void send(const std::string& line) {
        process_.write(QByteArray::fromStdString(line + "\n"));
        process_.waitForBytesWritten(kivo::test::scaledMs(2000));
    }
    void send(const json& message) { send(message.dump()); }

    // The next line the host writes, or nullopt after the timeout.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        const auto deadline = std::chrono::steady_clock::now() + kivo::test::scaled(timeout);
        while (!process_.canReadLine()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || process_.state() == QProcess::NotRunning) break;
            process_.waitForReadyRead(int(std::min<long long>(left.count(), 200)));
        }
        if (!process_.canReadLine()) return std::nullopt;
        return process_.readLine().trimmed().toStdString();
    }

    std::optional<json> readMessage(std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        auto line = readLine(timeout);
        if (!line) return std::nullopt;
        json j = json::parse(*line, nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    }

    bool running() const { return process_.state() == QProcess::Running; }

private:
    QTemporaryDir home_;
    QProcess process_;
};

// The demo backend behind the contract's validating proxy for one test, which is skipped
// without a display; the contract is checked at the end.
class CheckedBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "kivo-host needs a display: run under xvfb-run -a";
        ASSERT_TRUE(backend.start({}, Contract::checked)) << backend.error().toStdString();
    }
    void TearDown() override { backend.expectContractKept(); }
    DemoBackend backend;
};

}  // namespace kivo::e2e
