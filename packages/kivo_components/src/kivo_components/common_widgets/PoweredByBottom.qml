import QtQuick

Item {
    id: root
    implicitHeight: 40
}
