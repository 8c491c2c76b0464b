#include "kivo_api/envelope_client.h"
#include "kivo_api/kivo_api.h"
#include "kivo_api/resources/configuration_resource.h"

#include "platform/json_limits.h"

#include "loopback.h"
#include "qt_test_helpers.h"

#include "case_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using kivo::api::ApiClientError;
using kivo::api::ClientOptions;
using kivo::api::EnvelopeClient;
using kivo::api::HttpResponse;
using kivo::api::KivoApi;
using kivo::api::QueryParameters;
using kivo::api::TransportError;
using kivo::test::await;
using TestServer = kivo::api::testing::Server;

namespace {
std::string lowerCaseNamesOf(const kivo::test::RecordedRequest& r, const std::string& name) {
    std::string names;
    for (const auto& [k, v] : r.headers)
        if (QString::fromStdString(k).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            names += k + ";";
    return names;
}
}  // namespace

TEST(KivoApiClient, GetReplacesTheBasePathAndSendsTheQueryInOrder) {
    TestServer server;
    server.getFixed(".*", 200, "{}");
    KivoApi api("secret-key", server.baseUrl() + "/base/ignored?keep=1");

    const HttpResponse response = await(api.get(
        "/api/v1/sdk_configuration",
        QueryParameters{{"z", "1"}, {"a", "two words"}, {"available_equipment[3]", "3"}}));

    EXPECT_EQ(response.statusCode, 200);
    ASSERT_EQ(server.requestCount(), 1u);
    const auto r = server.requests().front();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/api/v1/sdk_configuration");
    EXPECT_EQ(r.rawQuery, "z=1&a=two%20words&available_equipment%5B3%5D=3");
    EXPECT_EQ(lowerCaseNamesOf(r, "authorization"), "Authorization;");
    EXPECT_EQ(r.header("Authorization"), "Apikey secret-key");
    EXPECT_EQ(r.body, "");
}

TEST(KivoApiClient, QueryEncodingCoversReservedAndNonAsciiBytes) {
    TestServer server;
    server.getFixed(".*", 200, "{}");
    KivoApi api("k", server.baseUrl());
    await(api.get("/p", QueryParameters{{"k&=?/#+", "Café [x]~._-"}}));
    EXPECT_EQ(server.requests().front().rawQuery, "k%26%3D%3F%2F%23%2B=Caf%C3%A9%20%5Bx%5D~._-");
}

TEST(KivoApiClient, GetWithoutQueryKeepsTheBaseQuery) {
    TestServer server;
    server.getFixed(".*", 200, "{}");
    KivoApi api("k", server.baseUrl() + "/base?tenant=7");
    await(api.get("/api/v1/assessments"));
    const auto r = server.requests().front();
    EXPECT_EQ(r.path, "/api/v1/assessments");
    EXPECT_EQ(r.rawQuery, "tenant=7");
}

TEST(KivoApiClient, EmptyKeyStillSendsTheHeaderWithItsBlank) {
    kivo::api::testing::RawCapture capture;
    KivoApi api("", capture.baseUrl());
    await(api.get("/x"));
    EXPECT_TRUE(capture.head().contains("\r\nAuthorization: Apikey \r\n")) << capture.head().toStdString();
}

TEST(KivoApiClient, PostSendsJsonUtf8WithTheHeaders) {
    TestServer server;
    server.postFixed(".*", 200, "ok", "text/plain");
    KivoApi api("secret-key", server.baseUrl() + "/base/");

    const std::string body = R"({"name":"Café"})";
    const HttpResponse response = await(api.post("/api/v1/events", body));

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "ok");
    const auto r = server.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/api/v1/events");
    EXPECT_EQ(r.rawQuery, "");
    EXPECT_EQ(r.header("Authorization"), "Apikey secret-key");
    EXPECT_EQ(lowerCaseNamesOf(r, "content-type"), "content-type;");
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.body, body);
}

TEST(KivoApiClient, UnparsableBaseUrlFailsConstruction) {
    for (const char* text : {"http://exa mple.com", "not a url", "ftp://host/", "http://"})
        EXPECT_THROW(KivoApi("k", text), std::invalid_argument) << text;
    // The defaults carry an empty base URL: the client exists, its requests fail.
    KivoApi unconfigured("k", "");
    EXPECT_THROW(await(unconfigured.get("/api/v1/assessments")), TransportError);
}

TEST(KivoApiClient, ResourcesAreCreatedOnceAndKept) {
    KivoApi api("k", "http://127.0.0.1:1");
    auto* first = &api.configurationResource();
    EXPECT_EQ(first, &api.configurationResource());
}

TEST(KivoApiClient, ConnectionRefusedReachesTheCallerAsTransportError) {
    const kivo::test::ClosedPort gone;
    KivoApi api("secret-key", gone.baseUrl());
    try {
        await(api.get("/api/v1/assessments"));
        FAIL() << "no failure";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.code(), QNetworkReply::ConnectionRefusedError);
        EXPECT_STREQ(e.what(), "Connection refused");
    }
}

TEST(KivoApiClient, TransferTimeOutIsATransportFailure) {
    TestServer server;
    server.get(".*", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        res.set_content("{}", "application/json");
    });
    KivoApi api("secret-key", server.baseUrl(),
                ClientOptions{.transferTimeout = std::chrono::milliseconds(100)});
    try {
        await(api.get("/slow"));
        FAIL() << "no failure";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.code(), QNetworkReply::TimeoutError);
        EXPECT_STREQ(e.what(), "Operation timed out after 100 ms");
    }
}

TEST(KivoApiClient, RedirectToAnotherOriginIsNotFollowedWithTheKey) {
    TestServer other;
    other.getFixed(".*", 200, "{}");
    TestServer server;
    server.get(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(other.baseUrl() + "/steal");
    });
    KivoApi api("secret-key", server.baseUrl());
    const HttpResponse response = await(api.get("/api/v1/assessments"));
    EXPECT_EQ(response.statusCode, 302);
    EXPECT_EQ(other.requestCount(), 0u);
}

// Charset table: the body reaches the resources as UTF-8 text.
struct CharsetCase {
    const char* contentType;
    std::string bytes;
    std::string text;
};
void PrintTo(const CharsetCase& c, std::ostream* os) {
    *os << c.contentType << ": ";
    testing::internal::UniversalPrint(c.bytes, os);
    *os << " -> ";
    testing::internal::UniversalPrint(c.text, os);
}

class KivoApiCharset : public testing::TestWithParam<CharsetCase> {};

TEST_P(KivoApiCharset, BodyIsDecodedWithTheNamedCharset) {
    const auto& c = GetParam();
    TestServer server;
    server.getFixed(".*", 200, c.bytes, c.contentType);
    KivoApi api("k", server.baseUrl());
    EXPECT_EQ(await(api.get("/x")).body, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KivoApiCharset,
    testing::Values(
        CharsetCase{"application/json; charset=utf-8", "\"Caf\xC3\xA9\"", "\"Caf\xC3\xA9\""},
        CharsetCase{"application/json; charset=\"UTF-8\"", "\"Caf\xC3\xA9\"", "\"Caf\xC3\xA9\""},
        CharsetCase{"application/json; charset=ISO-8859-1", "\"Caf\xE9\"", "\"Caf\xC3\xA9\""},
        // JSON is UTF-8: without a charset the bytes are read as UTF-8, never as Latin-1.
        CharsetCase{"application/json", "\"Caf\xC3\xA9\"", "\"Caf\xC3\xA9\""},
        CharsetCase{"application/json; charset=klingon", "\"Caf\xC3\xA9\"", "\"Caf\xC3\xA9\""},
        CharsetCase{"text/plain; charset=us-ascii", "abc", "abc"},
        // Malformed UTF-8 never reaches the JSON reader as such.
        CharsetCase{"application/json", "\"Caf\xE9\"", "\"Caf\xEF\xBF\xBD\""}),
    kivo::test::namedBy([](const CharsetCase& c) {
        return std::string(c.contentType) + (c.bytes == c.text ? "" : " decoded");
    }));

// Configuration endpoint.
TEST(ConfigurationResource, NotFoundIsAbsent) {
    TestServer server;
    server.getFixed("/api/v1/sdk_configuration", 404, "missing");
    KivoApi api("k", server.baseUrl());
    EXPECT_EQ(await(api.configurationResource().getConfiguration()), std::nullopt);
}

TEST(ConfigurationResource, ResultObjectIsReturnedUnchanged) {
    TestServer server;
    server.getFixed("/api/v1/sdk_configuration", 200,
                    R"({"result":{"z":1,"colors":{"primary":"#fff"},"a":[1,2]}})");
    KivoApi api("k", server.baseUrl());
    const auto config = await(api.configurationResource().getConfiguration());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->dump(), R"({"z":1,"colors":{"primary":"#fff"},"a":[1,2]})");
}

struct ConfigurationFailure {
    int status;
    std::string body;
    std::string message;
};
void PrintTo(const ConfigurationFailure& c, std::ostream* os) {
    *os << c.status << " " << c.body << " -> " << c.message;
}

class ConfigurationResourceFailure : public testing::TestWithParam<ConfigurationFailure> {};

TEST_P(ConfigurationResourceFailure, RaisesTheLabelledMessage) {
    const auto& c = GetParam();
    TestServer server;
    server.getFixed("/api/v1/sdk_configuration", c.status, c.body);
    KivoApi api("secret-key", server.baseUrl());
    try {
        await(api.configurationResource().getConfiguration());
        FAIL() << "no failure";
    } catch (const ApiClientError& e) {
        EXPECT_EQ(e.cause(), c.message);
        EXPECT_EQ(std::string(e.what()), c.message);
        EXPECT_EQ(std::string(e.what()).find("secret-key"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigurationResourceFailure,
    testing::Values(
        ConfigurationFailure{500, "boom",
                             "GET /theme/ returned status 500 with the following response: "
                             "\"boom\""},
        ConfigurationFailure{201, "{\"result\":{}}",
                             "GET /theme/ returned status 201 with the following response: "
                             "\"{\"result\":{}}\""},
        ConfigurationFailure{200, R"({"result":[1,2]})",
                             R"(GET /theme/ returned invalid response "{"result":[1,2]}")"},
        ConfigurationFailure{200, R"({"other":{}})",
                             R"(GET /theme/ returned invalid response "{"other":{}}")"},
        ConfigurationFailure{200, "not json", "GET /theme/ returned invalid response \"not json\""},
        ConfigurationFailure{200, "", "GET /theme/ returned invalid response \"\""}),
    kivo::test::namedBy([](const ConfigurationFailure& c) { return std::to_string(c.status) + " " + c.body; }));

// --- Hostile and broken backends ------------------------------------------------------------

namespace {

// Serves `total` bytes in pieces of `piece`, pausing `pause` before each, and counts what
// went out; stops when the client goes away.
struct StreamedBody {
    std::size_t total = 0;
    std::size_t piece = 1;
    std::chrono::milliseconds pause{0};
    bool announceLength = true;
    std::shared_ptr<std::atomic<std::size_t>> sent = std::make_shared<std::atomic<std::size_t>>(0);

    void serve(TestServer& server) const {
        const StreamedBody self = *this;
        server.get(".*", [self](const httplib::Request&, httplib::Response& res) {
            auto provide = [self](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= self.total) return false;
                std::this_thread::sleep_for(self.pause);
                const std::string chunk(std::min(self.piece, self.total - offset), ' ');
                if (!sink.write(chunk.data(), chunk.size())) return false;
                *self.sent += chunk.size();
                return true;
            };
            if (self.announceLength)
                res.set_content_provider(self.total, "application/json",
                                         [provide](std::size_t offset, std::size_t,
                                                   httplib::DataSink& sink) {
                                             return provide(offset, sink);
                                         });
            else
                res.set_chunked_content_provider(
                    "application/json", [provide](std::size_t offset, httplib::DataSink& sink) {
                        if (!provide(offset, sink)) sink.done();
                        return true;
                    });
        });
    }
};

std::string transportFailureOf(QCoro::Task<HttpResponse> task) {
    try {
        await(std::move(task));
        return "no failure";
    } catch (const TransportError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not a transport error: ") + e.what();
    }
}

}  // namespace

// The transfer time-out restarts with every byte: a backend that trickles one byte at a time
// keeps a request alive until the overall deadline ends it.
TEST(KivoApiClient, ATrickleIsEndedByTheDeadline) {
    TestServer server;
    StreamedBody trickle{.total = 100, .piece = 1, .pause = std::chrono::milliseconds(50)};
    trickle.serve(server);
    KivoApi api("secret-key", server.baseUrl(),
                ClientOptions{.transferTimeout = std::chrono::milliseconds(1000),
                              .deadline = std::chrono::milliseconds(400)});
    try {
        await(api.get("/trickle"));
        FAIL() << "no failure";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.code(), QNetworkReply::TimeoutError);
        EXPECT_STREQ(e.what(), "Operation did not finish within its deadline of 400 ms");
    }
    EXPECT_LT(*trickle.sent, 100u);
    // The deadline is one constant for every request, and the shorter of the two by far.
    EXPECT_GT(kivo::api::kDefaultRequestDeadline, kivo::api::kDefaultTransferTimeout);
    EXPECT_EQ(ClientOptions{}.deadline, kivo::api::kDefaultRequestDeadline);
}

TEST(KivoApiClient, TheDeadlineLeavesAStalledHeadToTheTransferTimeOut) {
    TestServer server;
    StreamedBody slow{.total = 10, .piece = 10, .pause = std::chrono::milliseconds(600)};
    slow.serve(server);
    EnvelopeClient client("k", server.baseUrl(),
                          ClientOptions{.transferTimeout = std::chrono::milliseconds(150),
                                        .deadline = std::chrono::milliseconds(5000)});
    EXPECT_EQ(transportFailureOf(client.get("/x")), "Operation timed out after 150 ms");
}

struct OversizedCase {
    const char* name;
    bool announceLength;
};
void PrintTo(const OversizedCase& c, std::ostream* os) { *os << c.name; }

class KivoApiOversizedBody : public testing::TestWithParam<OversizedCase> {};

// A body over the limit fails while it streams in, announced or not, and is not read on.
TEST_P(KivoApiOversizedBody, FailsAsATransportErrorWithoutReadingTheRest) {
    TestServer server;
    const std::size_t total = std::size_t(256) << 20;  // 256 MiB
    StreamedBody huge{.total = total, .piece = 64 << 10, .announceLength = GetParam().announceLength};
    huge.serve(server);
    KivoApi api("k", server.baseUrl(), ClientOptions{.maxResponseBytes = 1 << 20});
    EXPECT_EQ(transportFailureOf(api.get("/huge")), "Response body larger than 1048576 bytes");
    // What the socket buffers held when the client let go, not the body.
    EXPECT_LT(*huge.sent, total / 8) << *huge.sent;
}

INSTANTIATE_TEST_SUITE_P(Table, KivoApiOversizedBody,
                         testing::Values(OversizedCase{"announced", true},
                                         OversizedCase{"chunked", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KivoApiClient, ABodyOfExactlyTheLimitIsRead) {
    TestServer server;
    StreamedBody body{.total = 4096, .piece = 1000, .announceLength = false};
    body.serve(server);
    KivoApi api("k", server.baseUrl(), ClientOptions{.maxResponseBytes = 4096});
    EXPECT_EQ(await(api.get("/x")).body, std::string(4096, ' '));
    EXPECT_EQ(ClientOptions{}.maxResponseBytes, kivo::api::kDefaultMaxResponseBytes);
}

TEST(KivoApiClient, ABodyCutOffAfterItsHeadIsATransportError) {
    TestServer server;
    server.get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/json",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;  // ends the connection
                                     sink.write(R"({"result":)", 10);
                                     return true;
                                 });
    });
    KivoApi api("k", server.baseUrl());
    try {
        await(api.get("/cut"));
        FAIL() << "no failure";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.code(), QNetworkReply::RemoteHostClosedError) << e.what();
    }
}

// Copying a parsed value recurses per level: a result nested 100 000 levels deep is refused
// while it is parsed, with the endpoint's ordinary error.
TEST(ConfigurationResource, ADeeplyNestedResultIsAnInvalidResponse) {
    TestServer server;
    const std::string body =
        R"({"result":{"theme":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    server.getFixed("/api/v1/sdk_configuration", 200, body);
    KivoApi api("k", server.baseUrl());
    try {
        await(api.configurationResource().getConfiguration());
        FAIL() << "no failure";
    } catch (const ApiClientError& e) {
        EXPECT_EQ(e.cause(), "GET /theme/ returned invalid response \"" + body + "\"");
    }
}

TEST(JsonRead, ANumberBeyondADoubleIsInvalidJson) {
    try {
        kivo::api::json::parse(R"({"result":[1e999]})");
        FAIL() << "no failure";
    } catch (const kivo::api::JsonReadError& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid JSON: "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("number overflow"), std::string::npos) << e.what();
    }
}

TEST(JsonRead, RefusesNestingDeeperThanTheLimit) {
    const std::size_t limit = kivo::platform::kMaxJsonDepth;
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    EXPECT_EQ(kivo::api::json::parse(nested(limit)).dump(), nested(limit));
    try {
        kivo::api::json::parse(nested(limit + 1));
        FAIL() << "no failure";
    } catch (const kivo::api::JsonReadError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Invalid JSON: parse error at line 1, column " + std::to_string(limit + 1) +
                      ": syntax error while parsing value - nested deeper than " +
                      std::to_string(limit) + " levels");
    }
}
