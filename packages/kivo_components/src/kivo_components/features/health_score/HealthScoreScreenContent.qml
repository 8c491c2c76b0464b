import QtQuick
import Kivo

// The health score with its data: the header (while the list is short), the score card with
// its ring, "Body Segments" with SEE ALL / SEE LESS beyond four flags, and the flags in
// alternating cards. The whole column scrolls. What is listed and when the toggle shows are
// the model's (HealthScoreContentModel); this file lays out and forwards the tap.
StackScaffold {
    id: root
    objectName: "healthScoreScreenContent"
    readonly property healthScoreView view: content.view
    readonly property int animationMs: 500

    backgroundColor: KivoTheme.colors.healthScoreLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.healthScoreBackground, "white")
    // Under the header's title (content starts 72 down), however large its text.
    sheetTop: Math.max(200, 72 + (scroll.headerItem ? scroll.headerItem.headerHeight : 0))

    HealthScoreContentModel {
        id: content
        objectName: "healthScoreContentModel"
    }

    // The whole column scrolls as one list; only the flags near the viewport are made.
    ListView {
        id: scroll
        objectName: "healthScoreScroll"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        spacing: 12
        model: root.view.flags

        header: Column {
            id: column
            readonly property real headerHeight: headerBox.height
            x: 24
            width: scroll.width - 48

            Item {
                id: headerBox
                objectName: "healthScoreHeader"
                width: column.width
                height: root.view.showHeader ? header.implicitHeight : 0
                clip: true
                visible: height > 0
                Behavior on height { NumberAnimation { duration: root.animationMs; easing.type: Easing.InOutCubic } }

                Column {
                    id: header
                    width: parent.width
                    topPadding: 44
                    spacing: 8
                    Image {
                        objectName: "healthScoreLogo"
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: 28
                        fillMode: Image.PreserveAspectFit
                        source: KivoTheme.assetUrl("assets/kivo_logo_small.png")
                        Accessible.role: Accessible.Graphic
                        Accessible.ignored: KivoAccessible.hidden
                        Accessible.name: "Kivo"
                    }
                    ShadowedText {
                        objectName: "healthScoreTitle"
                        width: parent.width
                        role: "headlineLarge"
                        color: KivoTheme.colors.kivoNavy
                        text: "Health Score"
                        Accessible.role: Accessible.Heading
                    }
                }
            }
            // Clear of the app bar while the header is hidden.
            Item {
                width: 1
                height: root.view.showHeader ? 16 : 48
                Behavior on height { NumberAnimation { duration: root.animationMs } }
            }

            Item {
                width: column.width
                height: card.height
                RoundedContainer {
                    id: card
                    objectName: "healthScoreCard"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.view.seeAll ? 132 : 200
                    height: width
                    Behavior on width { NumberAnimation { duration: root.animationMs; easing.type: Easing.InOutCubic } }
                    Accessible.role: Accessible.ProgressBar
                    Accessible.ignored: KivoAccessible.hidden
                    Accessible.name: "Health score " + root.view.scoreText + " of 100"

                    HealthScoreRing {
                        objectName: "healthScoreRing"
                        anchors.fill: parent
                        anchors.margins: card.width * 0.09
                        lineWidth: card.width * 0.06
                        progress: root.view.progress
                    }
                    ShadowedText {
                        objectName: "healthScoreValue"
                        Accessible.role: Accessible.StaticText  // the score; the title is the heading
                        anchors.centerIn: parent
                        // Inside the ring's inner circle: a long number shrinks to fit.
                        width: card.width * (1 - 2 * 0.09 - 2 * 0.06) * 0.9
                        fitWidth: true
                        role: root.view.seeAll ? "displaySmall" : "displayLarge"
                        color: KivoTheme.colors.kivoNavy
                        text: root.view.scoreText
                    }
                    KivoText {
                        objectName: "healthScoreOutOf"
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.rightMargin: card.width * 0.06
                        anchors.bottomMargin: card.width * 0.04
                        role: "labelMedium"
                        color: KivoTheme.colors.kivoNavy
                        text: "/100"
                    }
                }
            }
            Item { width: 1; height: 28 }

            Item {
                objectName: "healthScoreSegmentsRow"
                width: column.width
                height: Math.max(segmentsTitle.implicitHeight, toggle.height)
                KivoText {
                    id: segmentsTitle
                    objectName: "healthScoreSegmentsTitle"
                    anchors.left: parent.left
                    // Beside the toggle, on more lines when large text needs them.
                    anchors.right: toggle.visible ? toggle.left : parent.right
                    anchors.rightMargin: toggle.visible ? 8 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    role: "headlineSmall"
                    color: KivoTheme.colors.kivoNavy
                    text: "Body Segments"
                    // The page's heading while the compact layout hides the title.
                    Accessible.role: root.view.seeAll ? Accessible.Heading : Accessible.StaticText
                }
                Item {
                    id: toggle
                    objectName: "healthScoreToggle"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.view.showToggle
                    width: toggleRow.implicitWidth + 16
                    height: 40

                    Row {
                        id: toggleRow
                        anchors.centerIn: parent
                        spacing: 4
                        KivoText {
                            objectName: "healthScoreToggleText"
                            anchors.verticalCenter: parent.verticalCenter
                            role: "labelMedium"
                            color: KivoTheme.colors.kivoNavy
                            text: root.view.toggleText
                            Accessible.ignored: true  // said by the button
                        }
                        KivoIcon {
                            objectName: "healthScoreToggleIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            asset: root.view.toggleIcon
                            color: KivoTheme.colors.iconsColor
                        }
                    }
                    Tappable {
                        anchors.fill: parent
                        radius: 8
                        accessibleName: root.view.toggleText
                        onTapped: content.toggleSeeAll()
                    }
                }
            }
            Item { width: 1; height: 16 }
        }

        delegate: RoundedContainer {
            required property bodyFlagView modelData
            required property int index
            objectName: "healthScoreFlag-" + index
            x: 24
            width: scroll.width - 48
            height: 56
            color: modelData.shaded ? KivoTheme.colors.kivoBeige : "white"
            Accessible.role: Accessible.StaticText
            Accessible.ignored: KivoAccessible.hidden
            Accessible.name: modelData.label + ", " + modelData.status

            KivoText {
                objectName: "healthScoreFlagLabel"
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.right: statusSquare.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                role: "bodyLarge"
                color: KivoTheme.colors.kivoNavy
                elide: Text.ElideRight
                maximumLineCount: 1
                text: modelData.label
            }
            Rectangle {
                id: statusSquare
                objectName: "healthScoreFlagStatus"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 5
                color: modelData.statusColor
            }
        }
        footer: Item { width: 1; height: 32 }
    }
}
