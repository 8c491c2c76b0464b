#pragma once
// Text helpers shared by the screens: durations, capitalisation, the "{side}" question
// texts and list joins.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace kivo::components {

// 65 -> "1:05"; no hours field (3600 -> "60:00").
QString toMinutesFormat(int seconds);

// First 16-bit code unit upper-cased, the rest lower-cased.
QString toCapitalized(const QString& text);

// Runs of spaces collapse to one; every space-separated word is capitalised.
QString toTitleCase(const QString& text);

// Split at the first "{side}": one element without a marker, else before, marker, after.
QStringList controlledSplit(const QString& text);

inline const QString kSideMarker = QStringLiteral("{side}");

// One run of a question text; highlighted runs take the highlight style.
struct TextRun {
    QString text;
    bool highlighted = false;
    bool operator==(const TextRun&) const = default;
};

// The runs of a text that may name the body side ("{side}" or, with showSide, appended).
std::vector<TextRun> generateListText(const QString& side, bool showSide, const QString& text);

// "None" for an empty list, else the elements joined with "\n".
QString addBreakLinesToList(const QStringList& items);

// True when some element of first equals some element of second.
template <typename List>
bool elementsAppearInBothList(const List& first, const List& second) {
    return std::any_of(first.begin(), first.end(), [&](const auto& e) {
        return std::find(second.begin(), second.end(), e) != second.end();
    });
}

}  // namespace kivo::components
