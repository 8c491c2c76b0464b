#pragma once
// What the relief flow's pages show, typed for QML (relief_screens.h has the models).

#include "platform/record.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <boost/describe.hpp>

namespace kivo::components {

// The page the flow shows: ReliefScreenKind.Loading ... ReliefScreenKind.Success in QML.
namespace ReliefScreenKind {
Q_NAMESPACE
QML_ELEMENT
enum Value { Loading, Error, Assessment, Prescription, Infographic, Success };
Q_ENUM_NS(Value)
}  // namespace ReliefScreenKind

struct ReliefFlowPageView {
    Q_GADGET
    QML_VALUE_TYPE(reliefFlowPageView)
    Q_PROPERTY(kivo::components::ReliefScreenKind::Value screen MEMBER screen)
    // The assessment or prescribed exercise of the page, as decimal text ("" for none).
    Q_PROPERTY(QString pageId MEMBER pageId)

public:
    KIVO_RECORD(ReliefFlowPageView)
    ReliefScreenKind::Value screen = ReliefScreenKind::Loading;
    QString pageId{};
    bool operator==(const ReliefFlowPageView&) const = default;
};
BOOST_DESCRIBE_STRUCT(ReliefFlowPageView, (), (screen, pageId))

}  // namespace kivo::components
