import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The passphrase of a backup: typed twice to export, once to restore. Stays open on a problem
// (the message says which) and shows the step while the work runs; result true when done.
AppSheet {
    id: sheet
    objectName: "backupSheet"
    required property BackupAction action
    property bool exporting: true
    property string path
    title: exporting ? L10n.t("backup.export") : L10n.t("backup.restore")
    onOpened: first.input.forceActiveFocus()

    Connections {
        target: sheet.action
        function onExported(ok, messageKey, missing) {
            if (messageKey !== "") Sheets.showSnack(first, L10n.t(messageKey, { count: Fmt.number(missing) }))
            if (ok) sheet.finish(true)
        }
        function onRestored(ok, messageKey, records) {
            if (messageKey !== "")
                Sheets.showSnack(first, ok ? L10n.t(messageKey, { count: Fmt.number(records) }) : L10n.t(messageKey))
            if (ok) sheet.finish(true)
        }
    }

    function submit() {
        if (sheet.action.busy) return
        const problem = sheet.action.passphraseProblem(first.text, second.text, sheet.exporting)
        if (sheet.exporting && problem !== "") {
            Sheets.showSnack(first, L10n.t(problem))
            return
        }
        if (sheet.exporting) sheet.action.exportEverything(first.text)
        else sheet.action.restoreFrom(sheet.path, first.text)
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing
        Label {
            objectName: "backupNote"
            Layout.fillWidth: true
            text: sheet.exporting ? L10n.t("backup.export_note") : L10n.t("backup.restore_note")
            wrapMode: Text.Wrap
            color: Theme.muted
            horizontalAlignment: Text.AlignLeft
        }
        AuthField {
            id: first
            objectName: "backupPassphrase"
            Layout.fillWidth: true
            label: L10n.t("backup.passphrase")
            password: true
            enabled: !sheet.action.busy
            onRevealClicked: revealed = !revealed
            onAccepted: sheet.exporting ? second.input.forceActiveFocus() : sheet.submit()
        }
        AuthField {
            id: second
            objectName: "backupPassphraseRepeat"
            visible: sheet.exporting
            Layout.fillWidth: true
            label: L10n.t("backup.passphrase_repeat")
            password: true
            enabled: !sheet.action.busy
            onRevealClicked: revealed = !revealed
            onAccepted: sheet.submit()
        }
        RowLayout {
            objectName: "backupProgress"
            visible: sheet.action.busy
            Layout.fillWidth: true
            spacing: Theme.spacing
            BusyIndicator { running: sheet.action.busy; implicitWidth: 28; implicitHeight: 28 }
            Label {
                objectName: "backupPhase"
                Layout.fillWidth: true
                text: sheet.action.phase === "" ? "" : L10n.t("backup.phase_" + sheet.action.phase)
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
        }
        BusyButton {
            objectName: "backupGo"
            Layout.fillWidth: true
            text: sheet.exporting ? L10n.t("backup.export_go") : L10n.t("backup.restore_go")
            busy: sheet.action.busy
            onClicked: sheet.submit()
        }
    }
}
