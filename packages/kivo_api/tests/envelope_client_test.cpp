#include "kivo_api/envelope_client.h"

#include "loopback.h"
#include "qt_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using kivo::api::ClientOptions;
using kivo::api::EnvelopeClient;
using kivo::api::Exception;
using kivo::api::ordered_json;
using kivo::api::QueryParameters;
using kivo::test::await;
using TestServer = kivo::api::testing::Server;

namespace {
QCoro::Task<std::vector<std::int64_t>> fetchIds(EnvelopeClient client) {
    return kivo::api::envelopeGet(std::move(client), "/api/v1/exercises/equipment",
                                  QueryParameters{{"user_id", "u 1"}}, "Error fetchEquipment",
                                  [](const ordered_json& result) {
                                      std::vector<std::int64_t> ids;
                                      for (const auto& e : kivo::api::json::requireArray(result))
                                          ids.push_back(kivo::api::json::readInt(e, "id"));
                                      return ids;
                                  });
}

// The text the caller receives, or "" when the call succeeded.
std::string failureOf(EnvelopeClient client) {
    try {
        await(fetchIds(std::move(client)));
        return "";
    } catch (const Exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not a plain exception: ") + e.what();
    }
}
}  // namespace

TEST(EnvelopeClient, SendsTheLowerCaseAuthorizationAndKeepsTheBasePath) {
    TestServer server;
    server.getFixed(".*", 200, R"({"success":true,"result":[{"id":3},{"id":1}]})");
    EnvelopeClient client("secret-key", server.baseUrl() + "/base");

    EXPECT_EQ(await(fetchIds(client)), (std::vector<std::int64_t>{3, 1}));

    const auto r = server.requests().front();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/base/api/v1/exercises/equipment");
    EXPECT_EQ(r.rawQuery, "user_id=u%201");
    bool lowerCase = false;
    for (const auto& [name, value] : r.headers)
        if (name == "authorization" && value == "Apikey secret-key") lowerCase = true;
    EXPECT_TRUE(lowerCase);
}

struct EnvelopeCase {
    const char* name;
    int status;
    std::string body;
    std::string failure;
};
void PrintTo(const EnvelopeCase& c, std::ostream* os) {
    *os << c.name << ": " << c.status << " " << c.body << " -> " << c.failure;
}

class EnvelopeConvention : public testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeConvention, CallerReceivesThisText) {
    const auto& c = GetParam();
    TestServer server;
    server.getFixed(".*", c.status, c.body);
    EXPECT_EQ(failureOf(EnvelopeClient("secret-key", server.baseUrl())), c.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnvelopeConvention,
    testing::Values(
        EnvelopeCase{"success", 200, R"({"success":true,"result":[]})", ""},
        EnvelopeCase{"success_201", 201, R"({"success":true,"result":[{"id":1}]})", ""},
        EnvelopeCase{"false_with_message", 200,
                     R"({"success":false,"error_message":"No equipment"})",
                     "Exception: Exception: No equipment"},
        EnvelopeCase{"false_without_message", 200, R"({"success":false})",
                     "Exception: Exception: Error fetchEquipment"},
        EnvelopeCase{"false_with_null_message", 200,
                     R"({"success":false,"error_message":null})",
                     "Exception: Exception: Error fetchEquipment"},
        EnvelopeCase{"success_missing", 200, R"({"result":[]})",
                     "Exception: Missing required key \"success\""},
        EnvelopeCase{"success_not_boolean", 200, R"({"success":"true","result":[]})",
                     "Exception: Key \"success\" must be a boolean, found string"},
        EnvelopeCase{"result_wrong_shape", 200, R"({"success":true,"result":{"id":1}})",
                     "Exception: Expected a JSON array, found object"},
        EnvelopeCase{"element_unreadable", 200, R"({"success":true,"result":[{"id":1.5}]})",
                     "Exception: Key \"id\" must be an integer, found float"},
        EnvelopeCase{"status_401", 401, R"({"success":false,"error_message":"bad key"})",
                     "Exception: HTTP status 401 for GET /api/v1/exercises/equipment"},
        EnvelopeCase{"invalid_json", 200, "<html>",
                     "Exception: Invalid JSON: parse error at line 1, column 1: syntax error "
                     "while parsing value - invalid literal; last read: '<'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnvelopeClient, ConnectionRefusedIsAPlainException) {
    const kivo::test::ClosedPort gone;
    EXPECT_EQ(failureOf(EnvelopeClient("k", gone.baseUrl())),
              "Exception: Connection refused");
}

TEST(EnvelopeClient, TimeOutIsAPlainException) {
    TestServer server;
    server.get(".*", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        res.set_content(R"({"success":true,"result":[]})", "application/json");
    });
    EXPECT_EQ(failureOf(EnvelopeClient("k", server.baseUrl(),
                                       ClientOptions{.transferTimeout =
                                                         std::chrono::milliseconds(100)})),
              "Exception: Operation timed out after 100 ms");
}
