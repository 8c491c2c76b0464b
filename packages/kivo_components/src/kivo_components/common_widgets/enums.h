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

// The submission state as QML compares it (its enumerators begin with a capital letter):
// view.status === FormStatus.InProgress.
namespace FormStatus {
Q_NAMESPACE
QML_ELEMENT
enum Value { Initial, InProgress, Success, Failure };
Q_ENUM_NS(Value)
}  // namespace FormStatus

constexpr FormStatus::Value toQml(FormSubmissionStatus s) { return static_cast<FormStatus::Value>(s); }
constexpr FormSubmissionStatus fromQml(FormStatus::Value s) { return static_cast<FormSubmissionStatus>(s); }

// TileListConstructor for QML: KivoEnums.Builder.
namespace KivoEnums {
Q_NAMESPACE
QML_ELEMENT
enum class TileListConstructor { Builder };
Q_ENUM_NS(TileListConstructor)
}  // namespace KivoEnums

}  // namespace kivo::components
