#pragma once
// The single assessment's layout rules.

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace kivo::components {

QString assessmentQuestionText(const QString& side, bool showSide, const QString& text,
                               const QColor& color, const QColor& highlightColor);

// AssessmentLayout: the sizes of the single assessment's screens that depend on the screen.
class AssessmentLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The information sheet's square video: 300, or 200 on screens less than 670 high.
    Q_INVOKABLE static int infoVideoSize(double screenHeight);
    // The box of the cues under it: 250, or 200 on screens less than 670 high.
    Q_INVOKABLE static int infoCuesHeight(double screenHeight);
    // The question as styled text that still wraps between words: the runs of
    // generateListText, highlighted ones in highlightColor, the others in color.
    Q_INVOKABLE static QString questionText(const QString& side, bool showSide, const QString& text,
                                            const QColor& color, const QColor& highlightColor);
};

}  // namespace kivo::components
