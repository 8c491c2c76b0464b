#pragma once
// KivoFormat: the text helpers for QML bindings.

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

namespace kivo::components {

class KivoFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString toMinutesFormat(int seconds);
    Q_INVOKABLE static QString toCapitalized(const QString& text);
    Q_INVOKABLE static QString toTitleCase(const QString& text);
    Q_INVOKABLE static QStringList controlledSplit(const QString& text);
    // [{text, highlighted}] in order.
    Q_INVOKABLE static QVariantList generateListText(const QString& side, bool showSide,
                                                     const QString& text);
    // The same runs as rich text: highlighted runs in highlightColor, the rest in color.
    Q_INVOKABLE static QString generateListRichText(const QString& side, bool showSide,
                                                    const QString& text, const QColor& color,
                                                    const QColor& highlightColor);
    Q_INVOKABLE static QString addBreakLinesToList(const QStringList& items);
    Q_INVOKABLE static bool elementsAppearInBothList(const QStringList& first,
                                                     const QStringList& second);
};

}  // namespace kivo::components
