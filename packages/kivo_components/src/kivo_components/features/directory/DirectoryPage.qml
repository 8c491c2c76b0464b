import QtQuick
import Kivo

// Route "directory": a header in a navy-to-assessments gradient with the white logo and the
// close control, then the two entry points as picture cards, and "Powered by" at the bottom.
// A card's tap opens its list on top of the directory (DirectoryModel).
Rectangle {
    id: root
    objectName: "directoryPage"
    // The header's logo (asset path).
    property string logo: "assets/kivo_logo_white.svg"
    color: "white"

    DirectoryModel {
        id: directory
        objectName: "directoryModel"
    }

    // The header first: a screen reader reads the children in this order, and the header
    // (the logo, the close control) is at the top.
    Item {
        id: header
        objectName: "directoryHeader"
        z: 1  // its shadow falls on the cards
        width: parent.width
        height: 104
        KivoShadow {
            anchors.fill: parent
            shadow: KivoTheme.shadow("#29000000", 0, 2, 6, 0)
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: KivoTheme.colors.kivoNavy }
                GradientStop { position: 1; color: KivoTheme.colors.assessments }
            }
        }
        Image {
            objectName: "directoryLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.bottom
            anchors.verticalCenterOffset: -28
            height: 28
            width: 120
            fillMode: Image.PreserveAspectFit
            source: KivoTheme.assetUrl(root.logo)
            sourceSize.height: 56
            // The page has no title but the logo: it is the page's heading.
            Accessible.role: Accessible.Heading
            Accessible.ignored: KivoAccessible.hidden
            Accessible.name: "Kivo"
        }
        CloseSdkButton {
            objectName: "directoryCloseButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.bottom
            anchors.verticalCenterOffset: -28
            iconColor: "white"
        }
    }

    Flickable {
        id: scroll
        objectName: "directoryScroll"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        width: parent.width
        clip: true
        contentHeight: body.height + 32
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds

        Column {
            id: body
            x: 24
            width: scroll.width - 48
            topPadding: 24
            spacing: 8

            KivoText {
                width: body.width
                horizontalAlignment: Text.AlignHCenter
                role: "bodyLarge"
                text: "Test your moves"
            }
            KivoText {
                objectName: "directoryAssessmentsTitle"
                width: body.width
                horizontalAlignment: Text.AlignHCenter
                role: "headlineLarge"
                color: KivoTheme.colors.assessments
                text: "Assessments"
                Accessible.ignored: true  // the card below is named so
            }
            DirectoryCard {
                objectName: "directoryAssessmentsCard"
                width: body.width
                picture: "assets/assessments_thumbnail.png"
                highlight: KivoTheme.colors.assessments
                accessibleName: "Assessments"
                onTapped: directory.openAssessments()
            }
            Item { width: 1; height: 16 }
            KivoText {
                width: body.width
                horizontalAlignment: Text.AlignHCenter
                role: "bodyLarge"
                text: "Improve your moves"
            }
            KivoText {
                objectName: "directoryPrescriptionsTitle"
                width: body.width
                horizontalAlignment: Text.AlignHCenter
                role: "headlineLarge"
                color: KivoTheme.colors.prescriptions
                text: "Prescriptions"
                Accessible.ignored: true  // the card below is named so
            }
            DirectoryCard {
                objectName: "directoryPrescriptionsCard"
                width: body.width
                picture: "assets/prescriptions_thumbnail.png"
                highlight: KivoTheme.colors.prescriptions
                accessibleName: "Prescriptions"
                onTapped: directory.openPrescriptions()
            }
        }
    }

    PoweredByBottom {
        id: footer
        objectName: "directoryPoweredBy"
        anchors.bottom: parent.bottom
        width: parent.width
        showShadow: false
    }
}
