#pragma once
// The two small enumerations of the shared components.

#include <QObject>
#include <QQmlEngine>

#include <boost/describe.hpp>

namespace kivo::components {

// The submission state of an answer form.
enum class FormSubmissionStatus { initial, inProgress, success, failure };
BOOST_DESCRIBE_ENUM(FormSubmissionStatus, initial, inProgress, success, failure)

// How an expandable tile list builds its items.
enum class TileListConstructor { builder };
BOOST_DESCRIBE_ENUM(TileListConstructor, builder)

// The same enumerations for QML, whose enumerators must begin with a capital letter:
// FormSubmissionStatus.Initial ... .Failure, TileListConstructor.Builder.
namespace qml {
Q_NAMESPACE
QML_NAMED_ELEMENT(KivoEnums)
enum class FormSubmissionStatus { Initial, InProgress, Success, Failure };
Q_ENUM_NS(FormSubmissionStatus)
enum class TileListConstructor { Builder };
Q_ENUM_NS(TileListConstructor)
}  // namespace qml

constexpr qml::FormSubmissionStatus toQml(FormSubmissionStatus s) {
    return static_cast<qml::FormSubmissionStatus>(s);
}
constexpr FormSubmissionStatus fromQml(qml::FormSubmissionStatus s) {
    return static_cast<FormSubmissionStatus>(s);
}

}  // namespace kivo::components
