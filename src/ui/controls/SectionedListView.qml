pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// One lazily built list: the leading components, then each section that has items, with its
// header (a text, or a component) and its items through `itemDelegate`, which is created with
// `modelData`, `index` and `section` set. Room at the bottom for a floating add button.
ListView {
    id: list
    objectName: "sectionedList"
    property list<Component> leading
    property var sections: []  // [{ header: string | Component | undefined, items: [] }]
    property Component itemDelegate
    property real sidePadding: Theme.spacingL

    topMargin: Theme.spacingS
    bottomMargin: 96
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    readonly property var entries: {
        const out = []
        for (let i = 0; i < leading.length; ++i) out.push({ kind: "leading", component: leading[i] })
        for (let s = 0; s < sections.length; ++s) {
            const section = sections[s]
            const items = section.items || []
            if (items.length === 0) continue  // no items: not even the header
            if (section.header !== undefined && section.header !== null && section.header !== "")
                out.push({ kind: "header", header: section.header, section: s })
            for (let i = 0; i < items.length; ++i) out.push({ kind: "item", item: items[i], index: i, section: s })
        }
        return out
    }
    model: entries

    Component {
        id: textHeader
        Item {
            property alias title: header.title
            implicitHeight: header.implicitHeight + 16
            SectionHeader {
                id: header
                y: 12
                width: parent.width
            }
        }
    }

    delegate: Item {
        id: holder
        required property var modelData
        width: list.width
        height: built ? built.height : 0
        property Item built: null

        Component.onCompleted: {
            const e = modelData
            const props = { x: list.sidePadding, width: Qt.binding(() => holder.width - 2 * list.sidePadding) }
            let component = null
            if (e.kind === "leading") {
                component = e.component
            } else if (e.kind === "header") {
                if (typeof e.header === "string") {
                    component = textHeader
                    props.title = e.header
                } else {
                    component = e.header
                }
            } else {
                component = list.itemDelegate
                props.modelData = e.item
                props.index = e.index
                props.section = e.section
            }
            if (component) built = component.createObject(holder, props)
        }
    }
}
