#pragma once
// The single assessment: the assessment of a route, the answers given to it (once, or once
// per side for a bilateral test) and their submission, what its screens show, and the next
// assessment of the list.
//
//   getAssessmentProvider(id)           async: the assessment
//   assessmentInputProvider(assessment) notifier AssessmentInput: answers and submission
//   assessmentContentViewProvider(a)    the answer screen's texts, derived from the answers
//   assessmentCompleteViewProvider(a)   the completion dialog's texts and buttons
//   nextAssessmentIdProvider(id)        the next single assessment of the same list category
//
// A submission that is running when its screen goes away still completes: the list is
// invalidated and the submitted assessment counted, though nobody shows the result.

#include "kivo_components/common_widgets/enums.h"
#include "kivo_components/persistence/module_keys.h"

#include "assessments_repository/assessments_repository.h"
#include "kivo_api/models/assessments/assessment_models.h"
#include "platform/record.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

#include <boost/describe.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::components {

// What one assessment's answer form holds.
struct AssessmentInputState {
    KIVO_RECORD(AssessmentInputState)
    api::Assessment assessment{};
    // None, the single (or left) answer, or left and right.
    std::vector<std::string> answers{};
    // The answer selected now; "" when none.
    std::string answer{};
    FormSubmissionStatus status = FormSubmissionStatus::initial;

    bool operator==(const AssessmentInputState&) const = default;

    bool isValid() const { return !answer.empty(); }
    // The submission values of these answers: {id: left/right} with two answers, {id: answer}
    // with one, nothing without.
    api::AssessmentValues mapValues() const;

    struct Changes {
        std::optional<std::vector<std::string>> answers = std::nullopt;
        std::optional<std::string> answer = std::nullopt;
        std::optional<FormSubmissionStatus> status = std::nullopt;
    };
    // The assessment is always kept.
    AssessmentInputState copyWith(const Changes& c) const;
};
BOOST_DESCRIBE_STRUCT(AssessmentInputState, (), (assessment, answers, answer, status))

class AssessmentInput : public state::Notifier<AssessmentInputState> {
public:
    AssessmentInputState build(const api::Assessment& assessment);

    const api::Assessment& assessment() const { return assessment_; }

    // The answer control reported a value (absent: nothing happens). A bilateral test keeps
    // left then right; a confirmed left answer is never replaced.
    void addAnswer(std::optional<std::string> value);
    // Submits the answer, or for the left side of a bilateral test moves on to the right
    // side. Does nothing without a selected answer or while a submission runs.
    QCoro::Task<> confirmAnswer();
    // Sends the values for the current user. Success: status success, the list invalidated,
    // a submitted assessment counted. Failure: status failure with the answers kept.
    QCoro::Task<> submitAnswers(api::AssessmentValues values);

private:
    api::Assessment assessment_;
};

// The heading of an assessment's screens: its label in upper case when it has a video, else
// "Question " (trailing blank included).
std::string assessmentHeading(const api::Assessment& assessment);
inline bool hasVideo(const api::Assessment& a) { return !a.assessmentVideo.empty(); }

// What the answer screen shows for a state.
struct AssessmentContentView {
    KIVO_RECORD(AssessmentContentView)
    std::string actionText{};  // "Confirm", "Confirm Side", "Confirm Values"
    std::string sideWord{};    // "", "Left", "Right"
    std::string identity{};    // of the answer control: a new one gives a fresh control
    std::string heading{};
    bool hasVideo = false;
    std::string question{};    // the question, or the label when it is empty
    std::string directions{};  // the answering directions with a video, else the question
    bool isValid = false;      // the action is enabled
    FormSubmissionStatus status = FormSubmissionStatus::initial;
    platform::ordered_json mapValues = platform::ordered_json::object();  // for a custom action
    bool operator==(const AssessmentContentView&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentContentView, (),
                      (actionText, sideWord, identity, heading, hasVideo, question, directions,
                       isValid, status, mapValues))

AssessmentContentView assessmentContentView(const AssessmentInputState& state);

// What the completion dialog shows.
struct AssessmentCompleteView {
    KIVO_RECORD(AssessmentCompleteView)
    std::string heading{};
    // The module was opened on this assessment: only "All Done", which closes the module.
    bool showAllDone = false;
    bool operator==(const AssessmentCompleteView&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentCompleteView, (), (heading, showAllDone))

AssessmentCompleteView assessmentCompleteView(const api::Assessment& assessment,
                                              const std::string& startingPage);

// The next single assessment after `assessmentId` in the first category that lists it;
// absent when it is that category's last entry or is not listed. Never wraps around or
// crosses into another category.
std::optional<std::int64_t> nextAssessmentId(
    const std::vector<assessments::AssessmentCategory>& categories, std::int64_t assessmentId);

// Layout sizes of the information sheet, by screen height.
int infoSheetVideoSize(double screenHeight);
int infoSheetCuesHeight(double screenHeight);

QCoro::Task<api::Assessment> fetchAssessment(state::Ref ref, const std::int64_t& assessmentId);

inline const state::FutureProviderFamily<std::int64_t, api::Assessment> getAssessmentProvider{
    "getAssessmentProvider", fetchAssessment};

inline const state::NotifierProviderFamily<AssessmentInput, api::Assessment>
    assessmentInputProvider{"assessmentInputProvider"};

inline const state::ProviderFamily<api::Assessment, AssessmentContentView>
    assessmentContentViewProvider{
        "assessmentContentViewProvider", [](state::Ref& ref, const api::Assessment& a) {
            return assessmentContentView(ref.watch(assessmentInputProvider(a)));
        }};

AssessmentCompleteView buildAssessmentCompleteView(state::Ref& ref, const api::Assessment& a);

inline const state::ProviderFamily<api::Assessment, AssessmentCompleteView>
    assessmentCompleteViewProvider{"assessmentCompleteViewProvider", buildAssessmentCompleteView};

std::optional<std::int64_t> buildNextAssessmentId(state::Ref& ref, const std::int64_t& assessmentId);

inline const state::ProviderFamily<std::int64_t, std::optional<std::int64_t>>
    nextAssessmentIdProvider{"nextAssessmentIdProvider", buildNextAssessmentId};

// Whether opening an assessment page counts as starting it: only when the host opened the
// module on it (starting page "assessment" with this id, the page at the bottom of the
// stack). Every other way in counts where it is taken (a list entry, "Continue"), so an
// assessment is never counted twice, and never submitted without having been started.
bool countsAsStartedWhenOpened(const ModuleKeys& keys, std::int64_t assessmentId, int stackDepth);

// Counts started assessments from the screens. Its state is how many it counted.
class AssessmentStart : public state::Notifier<int> {
public:
    int build() { return 0; }
    // "Continue" of the completion dialog.
    void start();
    // An assessment page was built, `stackDepth` routes deep (its own included).
    void pageOpened(std::int64_t assessmentId, int stackDepth);
};

inline const state::NotifierProvider<AssessmentStart> assessmentStartProvider{
    "assessmentStartProvider"};

}  // namespace kivo::components
