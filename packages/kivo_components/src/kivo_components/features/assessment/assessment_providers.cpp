#include "kivo_components/features/assessment/assessment_providers.h"

#include "kivo_components/services/assessments_repository_provider.h"
#include "kivo_components/features/assessment_common/assessment_submission.h"
#include "kivo_components/features/assessment_common/assessments_catalogue.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"

#include <QString>

#include <memory>
#include <utility>

namespace kivo::components {

api::AssessmentValues AssessmentInputState::mapValues() const {
    api::AssessmentValues values;
    if (answers.size() == 2)
        values.emplace(assessment.id, api::SidedAssessmentValue{answers[0], answers[1]});
    else if (answers.size() == 1)
        values.emplace(assessment.id, answers[0]);
    return values;
}

AssessmentInputState AssessmentInputState::copyWith(const Changes& c) const {
    AssessmentInputState next = *this;
    if (c.answers) next.answers = *c.answers;
    if (c.answer) next.answer = *c.answer;
    if (c.status) next.status = *c.status;
    return next;
}

AssessmentInputState AssessmentInput::build(const std::int64_t& assessmentId) {
    state::Ref r = ref();
    auto loaded = watchLoadedAssessment(r, assessmentId);
    assessment_ = loaded ? std::move(*loaded) : api::Assessment{.id = assessmentId};
    return AssessmentInputState{.assessment = assessment_};
}

std::optional<api::Assessment> watchLoadedAssessment(state::Ref& ref, std::int64_t assessmentId) {
    const auto value = ref.watch(getAssessmentProvider(assessmentId));
    if (const auto* assessment = value.dataOrNull()) return *assessment;
    return std::nullopt;
}

void AssessmentInput::addAnswer(std::optional<std::string> value) {
    if (!value || !mounted()) return;
    const auto& s = state();
    auto answers = s.answers;
    if (assessment_.isBilateral) {
        if (answers.empty())
            answers.push_back(*value);
        else if (answers.size() == 1)
            answers[0] = *value;
        else
            answers[1] = *value;
    } else {
        if (answers.empty())
            answers.push_back(*value);
        else
            answers[0] = *value;
    }
    setState(s.copyWith({.answers = std::move(answers), .answer = *value}));
}

QCoro::Task<> AssessmentInput::confirmAnswer() {
    auto keep = guard();
    if (!mounted()) co_return;
    const AssessmentInputState s = state();
    // The action is offered only with an answer and never while a submission runs; the same
    // rules here keep an empty right side or a second request from going out.
    if (!s.isValid() || s.status == FormSubmissionStatus::inProgress) co_return;
    if (assessment_.isBilateral && s.answers.size() == 1) {
        auto answers = s.answers;
        answers.emplace_back();
        setState(s.copyWith({.answers = std::move(answers), .answer = std::string()}));
        co_return;
    }
    if (s.answers.empty()) co_return;
    co_await submitAnswers(s.mapValues());
}

QCoro::Task<> AssessmentInput::submitAnswers(api::AssessmentValues values) {
    auto keep = guard();
    if (!mounted()) co_return;
    update([](const AssessmentInputState& s) {
        return s.copyWith({.status = FormSubmissionStatus::inProgress});
    });
    // The Ref, the repository and the values live in this frame: the screen may go (and this
    // holder be disposed) while the request runs, and what follows the answer must still happen.
    const state::Ref r = ref();
    const bool submitted = co_await postAssessmentAnswers(r, values);
    if (!submitted) {
        update([](const AssessmentInputState& s) {
            return s.copyWith({.status = FormSubmissionStatus::failure});
        });
        co_return;
    }
    update([](const AssessmentInputState& s) {
        return s.copyWith({.status = FormSubmissionStatus::success});
    });
    afterAssessmentSubmission(r);
}

QString assessmentHeading(const api::Assessment& assessment) {
    if (!hasVideo(assessment)) return QStringLiteral("Question ");
    return QString::fromStdString(assessment.label).toUpper();
}

AssessmentContentView assessmentContentView(const AssessmentInputState& state) {
    const auto& a = state.assessment;
    AssessmentContentView v;
    // The identities are spelt "assesment..." on purpose: the names must stay as they are.
    if (a.isBilateral && state.answers.size() == 2) {
        v.actionText = QStringLiteral("Confirm Values");
        v.sideWord = QStringLiteral("Right");
        v.identity = QStringLiteral("assesment-right");
    } else if (a.isBilateral) {
        v.actionText = QStringLiteral("Confirm Side");
        v.sideWord = QStringLiteral("Left");
        v.identity = QStringLiteral("assesment-left");
    } else {
        v.actionText = QStringLiteral("Confirm");
        v.identity = QStringLiteral("assesment");
    }
    v.heading = assessmentHeading(a);
    v.hasVideo = hasVideo(a);
    v.question = QString::fromStdString(a.assessmentQuestion.empty() ? a.label : a.assessmentQuestion);
    v.directions = QString::fromStdString(v.hasVideo ? a.answeringDirections : a.assessmentQuestion);
    v.isValid = state.isValid();
    v.status = state.status;
    v.mapValues = api::assessmentValuesToJson(state.mapValues());
    v.isBilateral = a.isBilateral;
    return v;
}

AssessmentCompleteView assessmentCompleteView(const api::Assessment& assessment,
                                              const std::string& startingPage,
                                              std::optional<std::int64_t> nextAssessmentId) {
    return AssessmentCompleteView{.heading = assessmentHeading(assessment),
                                  .showAllDone = startingPage == "assessment",
                                  .nextAssessmentId = nextAssessmentId,
                                  .videoUrl = QString::fromStdString(assessment.assessmentVideo)};
}

AssessmentCompleteView buildAssessmentCompleteView(state::Ref& ref, const std::int64_t& assessmentId) {
    const auto assessment = watchLoadedAssessment(ref, assessmentId);
    return assessmentCompleteView(assessment.value_or(api::Assessment{.id = assessmentId}),
                                  ref.watch(moduleKeysManagerProvider.select(&ModuleKeys::startingPage)),
                                  ref.watch(nextAssessmentIdProvider(assessmentId)));
}

AssessmentInfoView assessmentInfoView(const api::Assessment& assessment) {
    AssessmentInfoView v;
    v.videoUrl = QString::fromStdString(assessment.assessmentVideo);
    for (const auto& cue : assessment.cues) v.cues.push_back(QString::fromStdString(cue));
    return v;
}

std::optional<std::int64_t> nextAssessmentId(
    const std::vector<assessments::AssessmentCategory>& categories, std::int64_t assessmentId) {
    for (const auto& category : categories) {
        const auto& entries = category.assessmentInfos;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].assessmentId != assessmentId) continue;
            // The first category that lists it decides; its following entry, if any.
            if (i + 1 >= entries.size()) return std::nullopt;
            return entries[i + 1].assessmentId;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> buildNextAssessmentId(state::Ref& ref, const std::int64_t& assessmentId) {
    // Without the list screen nothing keeps the list holder: no next assessment, and reading
    // it here must not start loading the list.
    auto* container = ref.container();
    if (!container || !container->exists(assessmentsProvider)) return std::nullopt;
    const auto list = ref.watch(assessmentsProvider);
    if (list.isLoading() || list.isRefreshing() || list.hasError()) return std::nullopt;
    const auto* categories = list.dataOrNull();
    if (!categories) return std::nullopt;
    return nextAssessmentId(*categories, assessmentId);
}

bool countsAsStartedWhenOpened(const ModuleKeys& keys, std::int64_t assessmentId, int stackDepth) {
    return keys.startingPage == "assessment" && keys.assessmentId == assessmentId && stackDepth == 1;
}

void AssessmentStart::start() {
    if (!mounted()) return;
    ref().read(usageDataManagerProvider.notifier()).incrementAssessmentsStarted();
    setState(state() + 1);
}

void AssessmentStart::pageOpened(std::int64_t assessmentId, int stackDepth) {
    if (!mounted()) return;
    if (countsAsStartedWhenOpened(ref().read(moduleKeysManagerProvider), assessmentId, stackDepth))
        start();
}

}  // namespace kivo::components
