pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant
import QtQuick.Shapes

// The compact button of a title bar that starts a PDF export: a pill in the brand gradient with
// a soft brand shadow. Without an `action` it does not react to taps.
Item {
    id: root
    objectName: "pdfExportButton"
    property var action: null
    readonly property bool active: typeof action === "function"
    readonly property color brand: Theme.brand

    implicitWidth: pill.width + 8  // 8 of space on the end side
    implicitHeight: pill.height + 6
    activeFocusOnTab: active

    // The shadow: brand at 35 %, 3 down, blurred over about 10 by stacked, widening rings.
    Repeater {
        model: 5
        delegate: Rectangle {
            id: ring
            required property int index
            x: pill.x - ring.index * 1.2
            y: pill.y + 3 - ring.index * 1.2
            width: pill.width + ring.index * 2.4
            height: pill.height + ring.index * 2.4
            radius: height / 2
            color: root.brand
            opacity: 0.35 / (ring.index + 2)
        }
    }

    Item {
        id: pill
        x: root.LayoutMirroring.enabled ? root.width - width : 0
        y: 0
        width: content.implicitWidth + 24
        height: content.implicitHeight + 14
        opacity: tap.pressed ? 0.85 : 1

        Shape {
            anchors.fill: parent
            ShapePath {
                id: outline
                readonly property real r: Math.min(30, pill.height / 2)
                strokeWidth: -1
                // Top-start to bottom-end: the start side is the right one in right-to-left.
                fillGradient: LinearGradient {
                    x1: root.LayoutMirroring.enabled ? pill.width : 0
                    y1: 0
                    x2: root.LayoutMirroring.enabled ? 0 : pill.width
                    y2: pill.height
                    GradientStop { position: 0; color: Theme.brandLight }
                    GradientStop { position: 1; color: Theme.brandDeep }
                }
                startX: outline.r
                startY: 0
                PathLine { x: pill.width - outline.r; y: 0 }
                PathArc { x: pill.width - outline.r; y: pill.height; radiusX: outline.r; radiusY: outline.r }
                PathLine { x: outline.r; y: pill.height }
                PathArc { x: outline.r; y: 0; radiusX: outline.r; radiusY: outline.r }
            }
        }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                glyph: "pdf"
                size: 17
                color: Theme.primaryText
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "pdfExportLabel"
                text: L10n.t("reports.pdf_button")
                color: Theme.primaryText
                font.pixelSize: Theme.fontLabel  // 12.5, the nearest whole pixel
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.3
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        TapHandler {
            id: tap
            enabled: root.active
            onTapped: root.action.call(null)
        }
        HoverHandler {
            enabled: root.active
            cursorShape: Qt.PointingHandCursor
        }
    }

    Keys.onReturnPressed: if (active) action.call(null)
    Keys.onSpacePressed: if (active) action.call(null)
}
