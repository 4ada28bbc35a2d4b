import QtQuick
import Zelvant

// A section title in the tasks list ("Overdue", "Today" …).
Item {
    id: row
    required property string sectionId
    property string title
    objectName: "tasksSection-" + row.sectionId
    implicitHeight: sectionTitle.implicitHeight + Theme.spacingS

    SectionHeader {
        id: sectionTitle
        y: Theme.spacingS
        width: row.width
        title: row.title
    }
}
