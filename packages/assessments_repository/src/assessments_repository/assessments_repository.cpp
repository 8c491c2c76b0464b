#include "assessments_repository/assessments_repository.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/resources/assessments_resource.h"

#include <unordered_map>
#include <unordered_set>

namespace kivo::assessments {

using api::ApiClientError;
using api::Assessment;
using api::KivoApi;

namespace {

using Client = std::shared_ptr<const KivoApi>;

template <typename Failure>
[[noreturn]] void raiseWithCause() {
    std::throw_with_nested(Failure{});
}

AssessmentInfo singleEntry(const Assessment& a) {
    return {.id = a.id,
            .name = a.label,
            .order = 0,
            .description = a.description,
            .thumbnailUrl = a.assessmentThumbnail,
            .isComplete = a.hasUserData,
            .serieId = std::nullopt,
            .assessmentId = a.id,
            .assessments = {}};
}

// Each step is a free coroutine holding the client by value: the repository may be rebuilt
// (new module keys) while a request runs.
QCoro::Task<Assessment> fetchAssessment(Client client, std::int64_t id) {
    std::optional<Assessment> assessment;
    try {
        assessment = co_await client->assessmentsResource().getAssessment(id);
    } catch (const ApiClientError&) {
        raiseWithCause<GetAssessmentFailure>();
    }
    if (!assessment) throw GetAssessmentFailure{};
    co_return std::move(*assessment);
}

QCoro::Task<std::vector<Assessment>> fetchAssessments(Client client, std::string userId) {
    try {
        auto catalogue = co_await client->assessmentsResource().getAssessments();
        const auto values = co_await client->assessmentsResource().getUserAssessmentsValues(userId);
        co_return markAnswered(std::move(catalogue), values);
    } catch (const ApiClientError&) {
        raiseWithCause<GetAssessmentsFailure>();
    }
}

QCoro::Task<std::vector<AssessmentCategory>> fetchCategories(Client client, std::string userId) {
    auto catalogue = co_await fetchAssessments(client, userId);
    try {
        // getAssessmenstDimensions is spelt so on purpose: the name must stay as it is.
        const auto dimensions = co_await client->assessmentsResource().getAssessmenstDimensions();
        const auto values = co_await client->assessmentsResource().getUserAssessmentsValues(userId);
        co_return buildAssessmentCategories(markAnswered(std::move(catalogue), values),
                                            dimensions.assessmentCategories);
    } catch (const ApiClientError&) {
        raiseWithCause<GetAssessmentCategoriesFailure>();
    }
}

QCoro::Task<> submitValues(Client client, std::string userId, api::AssessmentValues values) {
    try {
        co_await client->assessmentsResource().submitAssessmentValue(values, userId);
    } catch (const ApiClientError&) {
        raiseWithCause<SubmitAssessmentValue>();
    }
}

}  // namespace

std::vector<Assessment> markAnswered(std::vector<Assessment> assessments,
                                     const std::vector<api::UserAssessmentValue>& values) {
    std::unordered_set<std::int64_t> answered;
    answered.reserve(values.size());
    for (const auto& v : values) answered.insert(v.assessmentId);
    for (auto& a : assessments) a.hasUserData = answered.contains(a.id);
    return assessments;
}

std::vector<AssessmentCategory> buildAssessmentCategories(
    std::vector<Assessment> assessments, const std::vector<api::AssessmentCategory>& categories) {
    std::vector<AssessmentCategory> out;
    if (categories.empty()) {
        AssessmentCategory fallback{.id = 0, .name = "", .order = 0, .assessmentInfos = {}};
        fallback.assessmentInfos.reserve(assessments.size());
        for (const auto& a : assessments) fallback.assessmentInfos.push_back(singleEntry(a));
        out.push_back(std::move(fallback));
        return out;
    }

    // Single entries are the same for every category without series: build them once.
    std::vector<AssessmentInfo> singles;
    std::size_t singlesUses = 0;
    std::unordered_map<std::int64_t, std::size_t> uses;  // series id -> entries to build
    for (const auto& c : categories) {
        if (c.assessmentSeries.empty()) ++singlesUses;
        for (const auto& s : c.assessmentSeries) ++uses[s.id];
    }
    if (singlesUses > 0) {
        singles.reserve(assessments.size());
        for (const auto& a : assessments)
            if (!a.assessmentThumbnail.empty()) singles.push_back(singleEntry(a));
    }

    // Group by series id once, in catalogue order; only listed series are kept. One hash
    // lookup per assessment gives its group's slot, then the groups are filled in place.
    struct Group {
        std::vector<Assessment> assessments;
        bool complete = false;
        std::size_t remaining = 0;  // series entries still to build from this group
    };
    std::unordered_map<std::int64_t, std::size_t> slotOf;
    slotOf.reserve(uses.size());
    std::vector<Group> groups;
    groups.reserve(uses.size());
    for (const auto& [id, count] : uses) {
        slotOf.emplace(id, groups.size());
        groups.push_back({.assessments = {}, .complete = false, .remaining = count});
    }
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> groupOf(assessments.size(), kNone);
    std::vector<std::size_t> sizes(groups.size(), 0);
    for (std::size_t i = 0; i < assessments.size(); ++i) {
        const auto& seriesId = assessments[i].assessmentSeriesId;
        if (!seriesId) continue;
        const auto it = slotOf.find(*seriesId);
        if (it == slotOf.end()) continue;
        groupOf[i] = it->second;
        ++sizes[it->second];
    }
    for (std::size_t g = 0; g < groups.size(); ++g) groups[g].assessments.reserve(sizes[g]);
    for (std::size_t i = 0; i < assessments.size(); ++i) {
        if (groupOf[i] == kNone) continue;
        Group& group = groups[groupOf[i]];
        group.complete = group.complete || assessments[i].hasUserData;
        group.assessments.push_back(std::move(assessments[i]));
    }

    out.reserve(categories.size());
    for (const auto& c : categories) {
        AssessmentCategory category{
            .id = c.id, .name = c.name, .order = c.order, .assessmentInfos = {}};
        if (c.assessmentSeries.empty()) {
            category.assessmentInfos = --singlesUses == 0 ? std::move(singles) : singles;
        } else {
            category.assessmentInfos.reserve(c.assessmentSeries.size());
            for (const auto& s : c.assessmentSeries) {
                Group& group = groups[slotOf.at(s.id)];
                // A series listed more than once gets copies; its last entry takes the list.
                std::vector<Assessment> members =
                    --group.remaining == 0 ? std::move(group.assessments) : group.assessments;
                category.assessmentInfos.push_back({.id = s.id,
                                                    .name = s.name,
                                                    .order = s.order,
                                                    .description = s.description,
                                                    .thumbnailUrl = s.thumbnailUrl,
                                                    .isComplete = group.complete,
                                                    .serieId = s.id,
                                                    .assessmentId = std::nullopt,
                                                    .assessments = std::move(members)});
            }
        }
        out.push_back(std::move(category));
    }
    return out;
}

AssessmentsRepository::AssessmentsRepository(std::shared_ptr<const KivoApi> apiClient)
    : _apiClient(std::move(apiClient)) {}

QCoro::Task<Assessment> AssessmentsRepository::getAssessment(std::int64_t id) const {
    return fetchAssessment(_apiClient, id);
}

QCoro::Task<std::vector<Assessment>> AssessmentsRepository::getAssessments(
    const std::string& userId) const {
    return fetchAssessments(_apiClient, userId);
}

QCoro::Task<std::vector<AssessmentCategory>> AssessmentsRepository::getAssessmentCategories(
    const std::string& userId) const {
    return fetchCategories(_apiClient, userId);
}

QCoro::Task<> AssessmentsRepository::submitAssessmentValue(
    const std::string& userId, const api::AssessmentValues& values) const {
    return submitValues(_apiClient, userId, values);
}

}  // namespace kivo::assessments
