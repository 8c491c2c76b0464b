#pragma once
// The single assessment: the assessment of a route, the answers given to it (once, or once
// per side for a bilateral test) and their submission, what its screens show, and the next
// assessment of the list. Every family is keyed by the assessment id.
//
//   getAssessmentProvider(id)           async: the assessment (assessment_common)
//   assessmentInputProvider(id)         notifier AssessmentInput: answers and submission, for
//                                       the assessment getAssessmentProvider(id) holds
//   assessmentContentViewProvider(id)   the answer screen's texts, derived from the answers
//   assessmentCompleteViewProvider(id)  the completion dialog's texts and buttons
//   nextAssessmentIdProvider(id)        the next single assessment of the same list category
//
// The screens' C++ side (what QML declares) is in assessment_screens.h.
//
// A submission that is running when its screen goes away still completes: the list is
// invalidated and the submitted assessment counted, though nobody shows the result.

#include "kivo_components/common_widgets/enums.h"
#include "kivo_components/features/assessment_common/assessment_by_id.h"
#include "kivo_components/features/assessment/assessment_views.h"
#include "kivo_components/keys/module_keys.h"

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
    // Starts with no answers, for the assessment of getAssessmentProvider(assessmentId) (a new
    // value there starts again). While that is not loaded, the state holds only the id.
    AssessmentInputState build(const std::int64_t& assessmentId);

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
QString assessmentHeading(const api::Assessment& assessment);
inline bool hasVideo(const api::Assessment& a) { return !a.assessmentVideo.empty(); }

AssessmentContentView assessmentContentView(const AssessmentInputState& state);

AssessmentCompleteView assessmentCompleteView(const api::Assessment& assessment,
                                              const std::string& startingPage,
                                              std::optional<std::int64_t> nextAssessmentId = std::nullopt);

AssessmentInfoView assessmentInfoView(const api::Assessment& assessment);

// The next single assessment after `assessmentId` in the first category that lists it;
// absent when it is that category's last entry or is not listed. Never wraps around or
// crosses into another category.
std::optional<std::int64_t> nextAssessmentId(
    const std::vector<assessments::AssessmentCategory>& categories, std::int64_t assessmentId);

// Layout sizes of the information sheet, by screen height.
int infoSheetVideoSize(double screenHeight);
int infoSheetCuesHeight(double screenHeight);

inline const state::NotifierProviderFamily<AssessmentInput, std::int64_t> assessmentInputProvider{
    "assessmentInputProvider"};

inline const state::ProviderFamily<std::int64_t, AssessmentContentView> assessmentContentViewProvider{
    "assessmentContentViewProvider", [](state::Ref& ref, const std::int64_t& assessmentId) {
        return assessmentContentView(ref.watch(assessmentInputProvider(assessmentId)));
    }};

// The loaded assessment of getAssessmentProvider(id), watched; absent while it loads or failed.
std::optional<api::Assessment> watchLoadedAssessment(state::Ref& ref, std::int64_t assessmentId);

AssessmentCompleteView buildAssessmentCompleteView(state::Ref& ref, const std::int64_t& assessmentId);

inline const state::ProviderFamily<std::int64_t, AssessmentCompleteView> assessmentCompleteViewProvider{
    "assessmentCompleteViewProvider", buildAssessmentCompleteView};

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
