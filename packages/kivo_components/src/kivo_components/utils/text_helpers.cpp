#include "kivo_components/utils/text_helpers.h"

#include <QRegularExpression>

namespace kivo::components {

QString toMinutesFormat(int seconds) {
    const int minutes = seconds / 60;
    const int rest = ((seconds % 60) + 60) % 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString toCapitalized(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString toTitleCase(const QString& text) {
    static const QRegularExpression spaces(QStringLiteral(" +"));
    QString collapsed = text;
    collapsed.replace(spaces, QStringLiteral(" "));
    QStringList words = collapsed.split(QLatin1Char(' '));
    for (QString& w : words) w = toCapitalized(w);
    return words.join(QLatin1Char(' '));
}

QStringList controlledSplit(const QString& text) {
    const qsizetype at = text.indexOf(kSideMarker);
    if (at < 0) return {text};
    return {text.left(at), kSideMarker, text.mid(at + kSideMarker.size())};
}

std::vector<TextRun> generateListText(const QString& side, bool showSide, const QString& text) {
    const auto appendSide = [&side](std::vector<TextRun>& runs) {
        runs.push_back({QStringLiteral(" ") + side, true});
        runs.push_back({QStringLiteral(" Side"), false});
    };
    std::vector<TextRun> runs;
    if (text.contains(kSideMarker)) {
        for (const QString& piece : controlledSplit(text)) {
            if (piece.isEmpty()) continue;
            if (piece.contains(kSideMarker))
                appendSide(runs);
            else
                runs.push_back({piece, false});
        }
        return runs;
    }
    runs.push_back({text, false});
    if (showSide) appendSide(runs);
    return runs;
}

QString addBreakLinesToList(const QStringList& items) {
    if (items.isEmpty()) return QStringLiteral("None");
    return items.join(QLatin1Char('\n'));
}

}  // namespace kivo::components
