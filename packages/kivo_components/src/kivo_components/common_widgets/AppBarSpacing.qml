import QtQuick

// Keeps a content column clear of the app bar.
Item {
    implicitHeight: 91
    implicitWidth: 1
}
