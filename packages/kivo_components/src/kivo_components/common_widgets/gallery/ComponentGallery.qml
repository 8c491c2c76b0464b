import QtQuick
import Kivo

// Every shared component in its states, one page at a time ("frames", "buttons", "cards",
// "feedback", "lists", "panels", "dialog", "exercise"). `panelsOpen` opens the first panel
// and tile; the dialog page opens the dialog; the exercise page plays a timed exercise
// (made when the page shows, gone when it leaves). Shadows follow KivoTheme.hideDropShadow.
Rectangle {
    id: root
    objectName: "componentGallery"
    property string page: "buttons"
    property bool panelsOpen: false
    readonly property var pages: ["frames", "buttons", "cards", "feedback", "lists", "panels", "dialog", "exercise"]
    width: 390
    height: 844
    color: KivoTheme.colors.kivoBeige

    component Caption: KivoText {
        role: "labelMedium"
        color: KivoTheme.colors.kivoGrey
        width: parent ? parent.width : 300
    }

    // Frames: a KivoScaffold with app bar, bottom bar and floating button.
    KivoScaffold {
        visible: root.page === "frames"
        anchors.fill: parent
        backgroundColor: KivoTheme.colors.assessmentsLight
        heightTop: 140
        contentTopPadding: 72
        appBar: Component {
            Row {
                spacing: 12
                CustomBackButton { handleWithShell: false }
                KivoText { role: "titleMedium"; text: "KIVOSCAFFOLD"; color: KivoTheme.colors.assessments
                           anchors.verticalCenter: parent.verticalCenter
                           Accessible.role: Accessible.Heading }
            }
        }
        bottomBar: Component { PoweredByBottom {} }
        floatingActionButton: Component {
            RoundedButton { icon: "assets/icon_arrow_next.svg"; size: 56; padding: 16; accessibleName: "Next" }
        }
        Column {
            x: 24; width: parent.width - 48; spacing: 12
            AppBarSpacing {}
            KivoText { role: "headlineLarge"; text: "Headline large"; color: KivoTheme.colors.kivoNavy }
            KivoText { role: "headlineSmall"; text: "Headline small"; color: KivoTheme.colors.kivoNavy }
            KivoText { role: "titleSmall"; text: "Title small" }
            KivoText { role: "bodyLarge"; text: "Body large: the quick brown fox jumps over the lazy dog."; width: parent.width }
            KivoText { role: "bodySmall"; text: "Body small"; color: KivoTheme.colors.kivoGrey }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.page === "exercise"
        sourceComponent: GalleryExercisePlayer {}
    }

    Flickable {
        visible: root.page !== "frames" && root.page !== "exercise"
        anchors.fill: parent
        contentHeight: pageColumn.height + 48
        Column {
            id: pageColumn
            x: 24; y: 24
            width: root.width - 48
            spacing: 14

            // Buttons.
            Column {
                visible: root.page === "buttons"
                width: parent.width; spacing: 14
                Caption { text: "RoundedButton: back, close, info, sound; 48 and 96"; Accessible.role: Accessible.Heading }  // the page's title
                Row {
                    spacing: 16
                    RoundedButton { objectName: "galleryRoundedButton"; icon: "assets/icon_arrow_back.svg"; accessibleName: "Back" }
                    RoundedButton { icon: "assets/icon_close.svg"; accessibleName: "Close" }
                    RoundedButton { icon: "assets/icon_info.svg"; accessibleName: "Information" }
                    RoundedButton { icon: "assets/icon_sound.svg"; accessibleName: "Audio settings" }
                    RoundedButton { icon: "assets/previous_icon.svg"; size: 48; padding: 12; accessibleName: "Previous" }
                    RoundedButton { icon: "assets/play_icon.svg"; size: 96; padding: 28; accessibleName: "Play" }
                }
                Caption { text: "CustomBackButton, CustomCloseButton, CloseSdkButton on a header" }
                Row {
                    spacing: 16
                    CustomBackButton { handleWithShell: false }
                    CustomCloseButton { handleWithShell: false }
                    Rectangle {
                        width: 120; height: 35; radius: 10
                        gradient: Gradient {
                            GradientStop { position: 0; color: KivoTheme.colors.kivoNavy }
                            GradientStop { position: 1; color: KivoTheme.colors.assessments }
                        }
                        CloseSdkButton { handleWithShell: false; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                Caption { text: "Raised button: enabled, disabled; text and outlined buttons" }
                KivoRaisedButton { text: "GO BACK"; anchors.horizontalCenter: parent.horizontalCenter }
                KivoRaisedButton { text: "DISABLED"; enabled: false; anchors.horizontalCenter: parent.horizontalCenter }
                KivoTextButton { text: "LEAVE ANYWAY"; anchors.horizontalCenter: parent.horizontalCenter }
                KivoOutlinedButton { text: "OUTLINED"; anchors.horizontalCenter: parent.horizontalCenter }
                Caption { text: "Icons in the accent colours" }
                Flow {
                    width: parent.width; spacing: 10
                    Repeater {
                        model: ["icon_arrow_back", "icon_arrow_next", "icon_arrow_up", "icon_arrow_down",
                                "icon_close", "icon_info", "icon_sound", "clock_icon", "weight_icon",
                                "icon_body", "type_icon", "stat_icon", "previous_icon", "next_icon",
                                "play_icon", "pause_icon", "empty_image", "empty_video",
                                "icon_assessments", "icon_prescriptions", "icon_buildr", "icon_minis",
                                "icon-health-score", "icon_check", "icon_chevron_down"]
                        KivoIcon {
                            required property string modelData
                            required property int index
                            width: 28; height: 28
                            asset: "assets/" + modelData + ".svg"
                            color: [KivoTheme.colors.kivoNavy, KivoTheme.colors.assessments,
                                    KivoTheme.colors.prescriptions, KivoTheme.colors.session][index % 4]
                        }
                    }
                }
            }

            // Cards and badges.
            Column {
                visible: root.page === "cards"
                width: parent.width; spacing: 14
                Caption { text: "RoundedContainer: themed shadow; explicit boxShadow; tappable, radius 10"; Accessible.role: Accessible.Heading }  // the page's title
                Row {
                    spacing: 14
                    RoundedContainer { width: 100; height: 80
                        KivoText { anchors.centerIn: parent; text: "default" } }
                    RoundedContainer { width: 100; height: 80
                        boxShadow: KivoTheme.shadow("#40F05449", 0, 4, 10, 0)
                        KivoText { anchors.centerIn: parent; text: "boxShadow" } }
                    RoundedContainer { width: 100; height: 80; interactive: true; borderRadius: 10
                        accessibleName: "tappable"
                        color: KivoTheme.colors.prescriptionsLight
                        KivoText { anchors.centerIn: parent; text: "tappable" } }
                }
                Caption { text: "IconStatus 25 and 35; not complete" }
                Row { spacing: 14
                    IconStatus { size: 25 }
                    IconStatus { size: 35 }
                    IconStatus { size: 35; isComplete: false }
                }
                Caption { text: "Pictures" }
                Row { spacing: 14
                    Image { source: KivoTheme.assetUrl("assets/assessments_thumbnail.png"); width: 160; height: 100 }
                    Image { source: KivoTheme.assetUrl("assets/prescriptions_thumbnail.png"); width: 160; height: 100 }
                }
                Rectangle { width: parent.width; height: 44; radius: 10; color: KivoTheme.colors.kivoNavy
                    Image { anchors.centerIn: parent; source: KivoTheme.assetUrl("assets/kivo_logo_white.svg")
                            sourceSize.height: 22; height: 22; fillMode: Image.PreserveAspectFit } }
                PoweredByBottom { width: parent.width }
                PoweredByBottom { width: parent.width; backgroundColor: KivoTheme.colors.kivoBeige }
            }

            // Spinners and skeletons.
            Column {
                visible: root.page === "feedback"
                width: parent.width; spacing: 14
                Caption { text: "LoadingFadingCircle; the large spinner"; Accessible.role: Accessible.Heading }  // the page's title
                Row { spacing: 24
                    LoadingFadingCircle {}
                    FadingCircle { color: KivoTheme.colors.successState; size: 80 }
                    FadingCircle { color: "#F05449"; size: 80 }
                }
                Caption { text: "Placeholders under the skeleton effect" }
                SkeletonLoading {
                    width: parent.width
                    Column {
                        spacing: 12
                        TitlePlaceholder { barWidth: 220 }
                        ListTileContentPlaceholder {}
                        GridContentPlaceholder { width: pageColumn.width }
                    }
                }
                Caption { text: "The same shapes without the effect (white)" }
                ListTileContentPlaceholder {}
            }

            // Lists.
            Column {
                visible: root.page === "lists"
                width: parent.width; spacing: 14
                Caption { text: "InstructionsList"; Accessible.role: Accessible.Heading }  // the page's title
                RoundedContainer {
                    width: parent.width; height: 250
                    InstructionsList {
                        x: 16; y: 8; width: parent.width - 32; height: parent.height - 16
                        indicatorColor: KivoTheme.colors.assessments
                        instructions: ["Stand tall with your feet hip-width apart.",
                                       "Raise your left arm slowly above your head.",
                                       "Hold for three seconds, then lower it with control."]
                    }
                }
                Caption { text: "CircleCheckboxListTile: ticked, not ticked" }
                CircleCheckboxListTile { width: parent.width; title: "Voice"; subtitle: "Spoken cues during the exercise"; value: true
                                         color: KivoTheme.colors.prescriptions }
                CircleCheckboxListTile { width: parent.width; title: "Sounds"; subtitle: "Beeps at half way and at the end"; value: false
                                         color: KivoTheme.colors.prescriptions }
                Caption { text: "Question text with the side highlighted" }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    textFormat: Text.StyledText
                    font: KivoTheme.fonts.headlineMedium
                    text: KivoFormat.generateListRichText("Left", true, "Raise your {side} arm",
                                                          KivoTheme.colors.kivoBlack, KivoTheme.colors.assessments)
                }
            }

            // Expandable panels and tiles.
            Column {
                visible: root.page === "panels"
                width: parent.width; spacing: 14
                Caption { text: "KivoExpansionPanelList (tappable headers; the last one is not)"; Accessible.role: Accessible.Heading }  // the page's title
                KivoExpansionPanelList {
                    id: panels
                    objectName: "galleryPanels"
                    width: parent.width
                    iconColor: KivoTheme.colors.assessments
                    expandIconColor: KivoTheme.colors.successState
                    panels: [
                        KivoExpansionPanelRadio { value: 0; canTapOnHeader: true; accessibleName: "Full squat"
                            header: Component { Item { property bool isOpen; height: 48
                                KivoText { x: 16; anchors.verticalCenter: parent.verticalCenter; role: "titleSmall"; text: "Full squat" } } }
                            body: Component { Rectangle { height: 90; color: KivoTheme.colors.assessmentsLight; radius: 10
                                KivoText { anchors.centerIn: parent; text: "Picture of the answer" } } } },
                        KivoExpansionPanelRadio { value: 1; canTapOnHeader: true; accessibleName: "Half squat"
                            header: Component { Item { property bool isOpen; height: 48
                                KivoText { x: 16; anchors.verticalCenter: parent.verticalCenter; role: "titleSmall"; text: "Half squat" } } }
                            body: Component { Rectangle { height: 90; color: KivoTheme.colors.assessmentsLight; radius: 10 } } },
                        KivoExpansionPanelRadio { value: 2; canTapOnHeader: false; accessibleName: "Not tappable"
                            header: Component { Item { property bool isOpen; height: 48
                                KivoText { x: 16; anchors.verticalCenter: parent.verticalCenter; role: "titleSmall"; text: "Not tappable" } } }
                            body: Component { Item { height: 40 } } }
                    ]
                }
                Caption { text: "ExpandedTileList (the last tile is disabled)" }
                ExpandedTileList {
                    id: tiles
                    objectName: "galleryTiles"
                    width: pageColumn.width + 32
                    x: -16
                    height: contentHeight
                    itemCount: 3
                    tile: Component {
                        ExpandedTile {
                            id: t
                            enabled: index !== 2
                            accessibleName: ["Time", "Equipment", "Body Area"][t.index]
                            title: Component { KivoText { role: "headlineSmall"; color: KivoTheme.colors.kivoNavy
                                text: ["Time", "Equipment", "Body Area"][t.index] } }
                            trailing: Component { KivoIcon { width: 28; height: 28
                                asset: ["assets/clock_icon.svg", "assets/weight_icon.svg", "assets/icon_body.svg"][t.index]
                                color: KivoTheme.colors.session } }
                            content: Component { KivoText { role: "bodyLarge"; text: "15 min · 30 min · 45 min" } }
                        }
                    }
                }
            }
        }
    }

    // The dialog page: a KivoDialog with the leave confirmation.
    KivoDialog {
        id: dialog
        objectName: "galleryDialog"
        AlertDialogView {
            title: "Leave without finishing?"
            content: "If you leave now, your responses won't be saved."
            confirmText: "Stay and Finish"
            cancelText: "Leave Anyway"
            colorActions: KivoTheme.colors.assessments
            onConfirmed: dialog.closeWith(true)
            onCancelled: dialog.closeWith(false)
        }
    }
    Column {
        visible: root.page === "dialog"
        x: 24; y: 24; width: root.width - 48; spacing: 14
        KivoText { role: "headlineMedium"; text: "A page under the dialog"; color: KivoTheme.colors.kivoNavy }
        ErrorScreen { width: parent.width; height: 520; handleWithShell: false }
    }

    function applyState() {
        if (page === "dialog") dialog.open()
        else dialog.close()
        if (page === "panels") {
            const shouldOpen = panelsOpen
            if ((panels.openValue === 0) !== shouldOpen) panels.toggle(0)
            const c = tiles.tileState.controller(0)
            if (c && c.isExpanded !== shouldOpen) { c.toggle(); tiles.tileState.tileTapped(0) }
        }
    }
    onPageChanged: applyState()
    onPanelsOpenChanged: applyState()
    Component.onCompleted: applyState()
}
