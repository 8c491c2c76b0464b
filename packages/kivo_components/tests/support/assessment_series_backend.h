#pragma once
// The backend of an assessment series on 127.0.0.1 (a series of three: multiple choice, a
// two-sided discrete slider and a drop-down, and a second series without assessments) and a
// container over it, for the series' holders without a window and its screens in one.

#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/assessments_repository_provider.h"

#include "kivo_api/kivo_api.h"
#include "state/container.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "wire_json.h"
#include "module_keys_fixture.h"

#include <QFile>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivo::test::series {

using kivo::api::ordered_json;
using kivo::components::assessmentsProvider;
using kivo::components::assessmentsRepositoryProvider;
using kivo::components::ModuleKeys;
using kivo::components::moduleKeysManagerProvider;
using kivo::state::Container;

inline constexpr std::int64_t kSerie = 7;
inline constexpr std::int64_t kEmptySerie = 8;

using kivo::test::wire::envelope;

inline ordered_json value(std::int64_t id, std::int64_t assessment, std::string description, std::string v) {
    return kivo::test::wire::assessmentValue(id, assessment, description, v);
}

inline ordered_json assessment(std::int64_t id, std::string label, std::string type, bool bilateral,
                        std::vector<ordered_json> values) {
    return kivo::test::wire::assessment({.id = id, .label = label, .type = type, .seriesId = kSerie,
                                         .description = label + ".", .values = values, .bilateral = bilateral,
                                         .thumbnail = "", .video = ""});
}

// The backend of a series of three: multiple choice, a two-sided discrete slider and a
// drop-down, and a second series without assessments. Submissions answer with the scripted
// statuses (200 once they run out), each after `submitDelay`.
class Backend {
public:
    Backend() {
        server.raw().set_keep_alive_max_count(1);
        server.get("/api/v1/assessments", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(envelope(ordered_json::array(
                                {assessment(11, "Deep Squat", "Multiple Choice", false,
                                            {value(1, 11, "Full depth", "3"), value(2, 11, "Half way", "2"),
                                             value(3, 11, "Barely", "1")}),
                                 assessment(12, "Ankle Mobility", "Discrete slider", true,
                                            {value(4, 12, "0 cm", "a"), value(5, 12, "3 cm", "b"),
                                             value(6, 12, "6 cm", "c"), value(7, 12, "9 cm", "d"),
                                             value(8, 12, "12 cm", "e")}),
                                 assessment(13, "Hip Hinge", "Drop-down", false,
                                            {value(9, 13, "Flat back", "good"), value(10, 13, "Rounded", "poor")})})),
                            "application/json");
        });
        const std::string base = server.baseUrl();
        server.get("/media/.*", [](const httplib::Request&, httplib::Response& res) {
            QFile file(QStringLiteral(":/Kivo/assets/assessments_thumbnail.png"));
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            res.set_content(std::string(bytes.constData(), std::size_t(bytes.size())), "image/png");
        });
        server.get("/api/v1/assessments_dimensions", [base](const httplib::Request&, httplib::Response& res) {
            const ordered_json series = ordered_json::array(
                {{{"id", kSerie}, {"name", "Lower Body"}, {"order", 1}, {"description", "Three quick tests."},
                  {"thumbnail_url", base + "/media/lower.png"}},
                 {{"id", kEmptySerie}, {"name", "Coming Soon"}, {"order", 2}, {"description", "Nothing yet."},
                  {"thumbnail_url", ""}}});
            res.set_content(envelope({{"assessment_series", ordered_json::array()},
                                      {"assessment_categories",
                                       ordered_json::array({{{"id", 1}, {"name", "Mobility"}, {"order", 1},
                                                             {"assessment_series", series}}})}}),
                            "application/json");
        });
        server.get("/api/v1/assessment_values", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard l(m_);
            res.set_content(envelope(userValues_), "application/json");
        });
        server.post("/api/v1/assessment_values", [this](const httplib::Request&, httplib::Response& res) {
            int status = 200;
            std::chrono::milliseconds delay;
            {
                std::lock_guard l(m_);
                if (!statuses_.empty()) {
                    status = statuses_.front();
                    statuses_.pop_front();
                }
                delay = submitDelay_;
            }
            std::this_thread::sleep_for(delay);
            res.status = status;
            if (status == 200) {
                std::lock_guard l(m_);
                userValues_.push_back({{"id", 1}, {"user_id", "user-1"}, {"kivo_user_id", 1}, {"partner_id", 1},
                                       {"assessment_id", 11}, {"value", "3"}});
                res.set_content("{}", "application/json");
            } else {
                res.set_content("down", "text/plain");
            }
        });
        server.postFixed("/api/v1/events", 200, "{}");
    }

    void script(std::deque<int> statuses, std::chrono::milliseconds delay = std::chrono::milliseconds{0}) {
        std::lock_guard l(m_);
        statuses_ = std::move(statuses);
        submitDelay_ = delay;
    }

    std::vector<std::string> submissions() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.method == "POST" && r.path == "/api/v1/assessment_values") out.push_back(r.body);
        return out;
    }
    int catalogueFetches() const {
        int n = 0;
        for (const auto& r : server.requests()) n += r.method == "GET" && r.path == "/api/v1/assessments";
        return n;
    }

    ModuleKeys keys() const {
        return kivo::test::moduleKeys(server.baseUrl(), "assessments");
    }

    std::unique_ptr<Container> container(std::vector<kivo::state::Override> extra = {}) const {
        std::vector<kivo::state::Override> overrides = {
            assessmentsRepositoryProvider.overrideWithValue(std::make_shared<const kivo::assessments::AssessmentsRepository>(
                std::make_shared<kivo::api::KivoApi>("key", server.baseUrl()))),
        };
        for (auto& o : extra) overrides.push_back(std::move(o));
        auto c = std::make_unique<Container>(std::move(overrides));
        c->read(moduleKeysManagerProvider.notifier()).setState(keys());
        return c;
    }

    kivo::test::TestServer server;

private:
    mutable std::mutex m_;
    std::deque<int> statuses_;
    std::chrono::milliseconds submitDelay_{0};
    ordered_json userValues_ = ordered_json::array();
};

// The list loaded and kept alive, as the list screen below the series screen does.
inline kivo::state::Subscription loadList(Container& c) {
    auto keep = c.listen(assessmentsProvider, [](const auto&, const auto&) {});
    kivo::test::await(c.future(assessmentsProvider));
    return keep;
}

}  // namespace kivo::test::series
