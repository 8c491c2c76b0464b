#include "kivo_components/utils/format_bridge.h"

#include "kivo_components/utils/text_helpers.h"

#include <QColor>
#include <QVariantMap>

namespace kivo::components {

QString FormatBridge::toMinutesFormat(int seconds) { return components::toMinutesFormat(seconds); }
QString FormatBridge::toCapitalized(const QString& text) { return components::toCapitalized(text); }
QString FormatBridge::toTitleCase(const QString& text) { return components::toTitleCase(text); }
QStringList FormatBridge::controlledSplit(const QString& text) { return components::controlledSplit(text); }

QVariantList FormatBridge::generateListText(const QString& side, bool showSide, const QString& text) {
    QVariantList out;
    for (const TextRun& run : components::generateListText(side, showSide, text))
        out.push_back(QVariantMap{{QStringLiteral("text"), run.text},
                                  {QStringLiteral("highlighted"), run.highlighted}});
    return out;
}

QString FormatBridge::generateListRichText(const QString& side, bool showSide, const QString& text,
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

QString FormatBridge::addBreakLinesToList(const QStringList& items) {
    return components::addBreakLinesToList(items);
}

bool FormatBridge::elementsAppearInBothList(const QStringList& first, const QStringList& second) {
    return components::elementsAppearInBothList(first, second);
}

}  // namespace kivo::components
