#include "kivo_components/features/assessment_series/series_state.h"

#include <charconv>

namespace kivo::components {

AssessmentSeriesState AssessmentSeriesState::copyWith(const Changes& c) const {
    AssessmentSeriesState next = *this;
    if (c.answers) next.answers = *c.answers;
    if (c.currentAnswerQuestion) next.currentAnswerQuestion = *c.currentAnswerQuestion;
    if (c.currentAssessment) next.currentAssessment = *c.currentAssessment;
    if (c.currentNumberQuestion) next.currentNumberQuestion = *c.currentNumberQuestion;
    if (c.status) next.status = *c.status;
    return next;
}

AssessmentSeriesState initialSeriesState(const std::vector<assessments::AssessmentCategory>& categories,
                                         std::int64_t serieId) {
    AssessmentSeriesState s;
    for (const auto& category : categories) {
        for (const auto& entry : category.assessmentInfos) {
            if (entry.serieId != serieId) continue;
            s.assessmentInfo = entry;
            s.assessmentsSerie = entry.assessments;
            if (!entry.assessments.empty()) s.currentAssessment = entry.assessments.front();
            s.totalQuestions = static_cast<std::int64_t>(entry.assessments.size());
            return s;
        }
    }
    s.assessmentInfo.id = serieId;
    s.assessmentInfo.serieId = serieId;
    return s;
}

namespace {
std::string idText(const api::Assessment& a) { return std::to_string(a.id); }

std::string storedAnswer(const AssessmentSeriesState& s, const api::Assessment& a) {
    const auto it = s.answers.find(idText(a));
    return it == s.answers.end() ? std::string() : it->second;
}
}  // namespace

AssessmentSeriesState withAnswer(const AssessmentSeriesState& s, const std::string& value) {
    // A run without questions has nothing to answer.
    if (s.totalQuestions <= 0) return s;
    auto answers = s.answers;
    answers[idText(s.currentAssessment)] = value;
    return s.copyWith({.answers = std::move(answers), .currentAnswerQuestion = value});
}

AssessmentSeriesState nextQuestion(const AssessmentSeriesState& s) {
    if (s.currentNumberQuestion + 1 > s.totalQuestions) return s;
    const auto index = static_cast<std::size_t>(s.currentNumberQuestion);
    if (index >= s.assessmentsSerie.size()) return s;
    const api::Assessment& next = s.assessmentsSerie[index];
    return s.copyWith({.currentAnswerQuestion = storedAnswer(s, next),
                       .currentAssessment = next,
                       .currentNumberQuestion = s.currentNumberQuestion + 1});
}

AssessmentSeriesState previousQuestion(const AssessmentSeriesState& s) {
    if (s.currentNumberQuestion - 1 <= 0) return s;
    const auto index = static_cast<std::size_t>(s.currentNumberQuestion - 2);
    if (index >= s.assessmentsSerie.size()) return s;
    auto answers = s.answers;
    if (!s.currentAnswerQuestion.empty()) answers.erase(idText(s.currentAssessment));
    const api::Assessment& previous = s.assessmentsSerie[index];
    AssessmentSeriesState next = s.copyWith({.answers = std::move(answers),
                                             .currentAssessment = previous,
                                             .currentNumberQuestion = s.currentNumberQuestion - 1});
    next.currentAnswerQuestion = storedAnswer(next, previous);
    return next;
}

SeriesAction seriesAction(const AssessmentSeriesState& s) {
    if (s.currentAnswerQuestion.empty() || s.status == FormSubmissionStatus::inProgress ||
        s.totalQuestions <= 0)
        return SeriesAction::none;
    return s.isValid() ? SeriesAction::submit : SeriesAction::next;
}

api::AssessmentValues seriesValues(const AssessmentSeriesState& s) {
    api::AssessmentValues values;
    for (const auto& [key, answer] : s.answers) {
        std::int64_t id = 0;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
        if (ec != std::errc() || end != key.data() + key.size()) continue;
        values.emplace(id, answer);
    }
    return values;
}

QString seriesQuestionTitle(std::int64_t n, std::int64_t m) {
    return (QStringLiteral("Question ") + QString::number(n) + QLatin1Char('/') + QString::number(m)).toUpper();
}

QString seriesActionText(std::int64_t n, std::int64_t m) {
    return n == m ? QStringLiteral("Complete") : QStringLiteral("Continue");
}

}  // namespace kivo::components
