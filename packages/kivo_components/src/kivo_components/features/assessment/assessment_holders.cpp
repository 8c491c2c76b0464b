#include "kivo_components/features/assessment/assessment_holders.h"

#include "kivo_components/features/assessment/assessment_providers.h"

#include "kivo_components/utils/text_helpers.h"

#include "state/qml_bridge.h"

namespace kivo::components {

int infoSheetVideoSize(double screenHeight) { return screenHeight < 670 ? 200 : 300; }
int infoSheetCuesHeight(double screenHeight) { return screenHeight < 670 ? 200 : 250; }

int AssessmentLayout::infoVideoSize(double screenHeight) { return infoSheetVideoSize(screenHeight); }
int AssessmentLayout::infoCuesHeight(double screenHeight) {
    return infoSheetCuesHeight(screenHeight);
}

QString assessmentQuestionText(const QString& side, bool showSide, const QString& text,
                               const QColor& color, const QColor& highlightColor) {
    QString html;
    for (const TextRun& run : generateListText(side, showSide, text)) {
        // Single blanks stay breakable; only the second of two would collapse away.
        QString escaped = run.text.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
        if (escaped.startsWith(QLatin1Char(' ')) && html.isEmpty()) escaped.replace(0, 1, QStringLiteral("&nbsp;"));
        html += QStringLiteral("<font color=\"%1\">%2</font>")
                    .arg((run.highlighted ? highlightColor : color).name(QColor::HexRgb), escaped);
    }
    return html;
}

QString AssessmentLayout::questionText(const QString& side, bool showSide, const QString& text,
                                       const QColor& color, const QColor& highlightColor) {
    return assessmentQuestionText(side, showSide, text, color, highlightColor);
}

}  // namespace kivo::components
