pragma ComponentBehavior: Bound
import QtQuick
import Zelvant

// "Export everything" and "Restore": the two rows of the settings screen and their sheet. The
// rules (passphrase, files, the work itself) live in BackupAction.
Column {
    id: section
    objectName: "backupSection"
    required property Item page
    width: parent ? parent.width : 0
    spacing: Theme.spacingS
    visible: backupAction.available

    BackupAction {
        id: backupAction
        onRestoreFileChosen: (path) => section.showSheet(false, path)
    }

    function showSheet(exporting, path) {
        return Sheets.showAppSheet(section.page, passphraseSheet, { exporting: exporting, path: path || "" })
    }

    Component {
        id: passphraseSheet
        BackupPassphraseSheet { action: backupAction }
    }

    SectionHeader { width: parent.width; title: L10n.t("backup.section") }
    SettingsCard {
        SettingsRow {
            objectName: "backupExport"
            divider: false
            glyph: "download"
            title: L10n.t("backup.export")
            subtitle: L10n.t("backup.export_sub")
            enabled: !backupAction.busy
            onActivated: section.showSheet(true, "")
        }
        SettingsRow {
            objectName: "backupRestore"
            glyph: "refresh"
            title: L10n.t("backup.restore")
            subtitle: L10n.t("backup.restore_sub")
            enabled: !backupAction.busy
            onActivated: backupAction.chooseRestoreFile()
        }
    }
}
