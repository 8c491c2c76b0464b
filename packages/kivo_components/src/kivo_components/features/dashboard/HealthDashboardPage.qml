import QtQuick
import Kivo

// Route "movement-health-dashboard": the title with the close button, then one card per
// feature the host enabled, in a fixed order. Which cards show and what a tap opens are the
// model's (HealthDashboardModel); this file lays out and forwards the taps.
KivoScaffold {
    id: root
    objectName: "healthDashboardPage"
    readonly property dashboardView view: dashboard.view

    backgroundColor: KivoTheme.colors.dashboardLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.dashboardBackground, "white")
    // The sheet starts where the first card is 16 down, under the title however many lines
    // large text makes of it.
    heightTop: Math.max(200, column.topPadding + titleRow.height + column.spacing * 2 + 24 + 16)
    contentTopPadding: 0

    HealthDashboardModel {
        id: dashboard
        objectName: "healthDashboardModel"
    }

    Flickable {
        id: scroll
        objectName: "healthDashboardScroll"
        anchors.fill: parent
        clip: true
        contentHeight: column.height + 32
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds

        Column {
            id: column
            x: 24
            width: scroll.width - 48
            topPadding: 56
            spacing: 16

            Item {
                id: titleRow
                objectName: "healthDashboardTitleRow"
                width: column.width
                height: Math.max(title.implicitHeight, close.height)
                KivoText {
                    id: title
                    objectName: "healthDashboardTitle"
                    anchors.left: parent.left
                    anchors.right: close.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    role: "headlineMedium"
                    color: KivoTheme.colors.kivoNavy
                    text: "Movement\nHealth Dashboard"
                    Accessible.role: Accessible.Heading
                    Accessible.ignored: KivoAccessible.hidden
                    Accessible.name: "Movement Health Dashboard"
                }
                CustomCloseButton {
                    id: close
                    objectName: "healthDashboardCloseButton"
                    anchors.right: parent.right
                    anchors.top: parent.top
                }
            }
            Item { width: 1; height: 24 }

            Repeater {
                model: root.view.cards
                RoundedContainer {
                    id: card
                    required property dashboardCardView modelData
                    objectName: "dashboardItem-" + modelData.itemId
                    width: column.width
                    height: Math.max(96, texts.implicitHeight + 32)
                    interactive: true
                    color: KivoTheme.colorOr(KivoTheme.colors.dashboardItemsBackground, "white")
                    accessibleName: modelData.title
                    accessibleDescription: modelData.description
                    onTapped: dashboard.open(modelData.itemId)

                    Item {
                        id: iconCircle
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 56
                        height: 56
                        KivoShadow {
                            anchors.fill: parent
                            radius: width / 2
                            shadow: KivoTheme.shadow("#29000000", 0, 3, 6, 0)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "white"
                            Image {
                                objectName: "dashboardItemIcon"
                                anchors.fill: parent
                                anchors.margins: 14
                                source: card.modelData.iconUrl
                                sourceSize.width: Math.max(1, Math.round(width))
                                sourceSize.height: Math.max(1, Math.round(height))
                                fillMode: Image.PreserveAspectFit
                                smooth: true
                            }
                        }
                    }
                    Column {
                        id: texts
                        anchors.left: iconCircle.right
                        anchors.leftMargin: 16
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        KivoText {
                            objectName: "dashboardItemTitle"
                            width: parent.width
                            role: "headlineSmall"
                            color: KivoTheme.colors.kivoNavy
                            text: card.modelData.title
                        }
                        KivoText {
                            objectName: "dashboardItemDescription"
                            elidesByDesign: true
                            width: parent.width
                            role: "bodyMedium"
                            color: KivoTheme.colors.kivoGrey
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: card.modelData.description
                        }
                    }
                }
            }
        }
    }
}
