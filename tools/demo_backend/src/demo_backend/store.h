#pragma once
// The backend's SQLite file: the catalogue (seeded from the sample at first start) and
// everything users send (answers, events, generated workouts). Safe to use from the
// server's worker threads; every statement is prepared with bound parameters.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kivo::demo {

struct StoredValue {
    std::int64_t id = 0;
    std::string userId;
    std::int64_t kivoUserId = 0;
    int assessmentId = 0;
    std::optional<std::string> value;
    std::optional<std::string> leftValue;
    std::optional<std::string> rightValue;
};

// One answer of a submission: either value, or both sides.
struct Answer {
    int assessmentId = 0;
    std::optional<std::string> value;
    std::optional<std::string> leftValue;
    std::optional<std::string> rightValue;
};

class Store {
public:
    explicit Store(const std::string& path);  // throws std::runtime_error
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The catalogue as stored. A new file is filled from `sample` first (catalogue
    // sections plus the sample user's answers).
    nlohmann::json loadOrSeed(const nlohmann::json& sample);

    // Drops every answer, event and workout and stores the sample user's answers again.
    void resetUserData(const nlohmann::json& sample);

    std::vector<StoredValue> values(const std::string& userId);
    // All answers in one transaction; a later answer for the same test replaces the earlier.
    void saveValues(const std::string& userId, const std::vector<Answer>& answers);

    std::int64_t addEvent(const nlohmann::json& event);
    nlohmann::json events();

    std::int64_t newWorkoutId(const std::string& userId, std::optional<int> templateId);

private:
    void exec(const char* sql);
    void seedSampleUser(const nlohmann::json& sample);
    std::int64_t userNumber(const std::string& userId);
    void saveValuesLocked(const std::string& userId, const std::vector<Answer>& answers);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace kivo::demo
