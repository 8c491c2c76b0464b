#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_views.h"

namespace kivo::components {

SessionBuilderView sessionBuilderView(const workout::Questions& questions, bool buildEnabled,
                                      int currentKey) {
    SessionBuilderView view;
    view.listKey = QStringLiteral("list-questions-") + QString::number(currentKey);
    view.buildEnabled = buildEnabled;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const auto& q = questions[i];
        BuilderQuestionView panel;
        panel.questionId = QString::number(q.id);
        panel.panelKey = QStringLiteral("question-") + QString::number(q.id);
        panel.title = QString::fromStdString(q.type);
        panel.prompt = QString::fromStdString(q.question);
        panel.icon = QString::fromStdString(q.icon);
        panel.answersSelected = QString::fromStdString(q.answersSelected);
        panel.completed = !q.answersSelected.empty();
        panel.enabled = workout::isPanelEnabled(questions, i);
        const auto size = workout::answerButtonSize(q.type);
        for (const auto& a : q.answers)
            panel.answers.push_back(BuilderAnswerView{QString::number(a.id), QString::fromStdString(a.description),
                                                      a.selected, size.width, size.height});
        view.questions.push_back(std::move(panel));
    }
    return view;
}

}  // namespace kivo::components
