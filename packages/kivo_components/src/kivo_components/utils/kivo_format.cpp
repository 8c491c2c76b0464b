#include "kivo_components/utils/kivo_format.h"

#include "kivo_components/utils/text_helpers.h"

#include <QColor>
#include <QVariantMap>

namespace kivo::components {

QString KivoFormat::toMinutesFormat(int seconds) { return components::toMinutesFormat(seconds); }
QString KivoFormat::toCapitalized(const QString& text) { return components::toCapitalized(text); }
QString KivoFormat::toTitleCase(const QString& text) { return components::toTitleCase(text); }
QStringList KivoFormat::controlledSplit(const QString& text) { return components::controlledSplit(text); }

QVariantList KivoFormat::generateListText(const QString& side, bool showSide, const QString& text) {
    QVariantList out;
    for (const TextRun& run : components::generateListText(side, showSide, text))
        out.push_back(QVariantMap{{QStringLiteral("text"), run.text},
                                  {QStringLiteral("highlighted"), run.highlighted}});
    return out;
}

QString KivoFormat::generateListRichText(const QString& side, bool showSide, const QString& text,
                                           const QColor& color, const QColor& highlightColor) {
    QString html;
    for (const TextRun& run : components::generateListText(side, showSide, text)) {
        const QColor& c = run.highlighted ? highlightColor : color;
        // <font color> is understood by both StyledText and RichText; blanks stay as given.
        html += QStringLiteral("<font color=\"%1\">%2</font>")
                    .arg(c.name(QColor::HexRgb), run.text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")));
    }
    return html;
}

QString KivoFormat::addBreakLinesToList(const QStringList& items) {
    return components::addBreakLinesToList(items);
}

bool KivoFormat::elementsAppearInBothList(const QStringList& first, const QStringList& second) {
    return components::elementsAppearInBothList(first, second);
}

}  // namespace kivo::components
