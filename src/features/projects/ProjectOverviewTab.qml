pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The overview: quick actions, the status card, the financial summary, the scope changes and
// the terms. Every figure comes from ProjectOverview.
Flickable {
    id: tab
    objectName: "projectOverviewTab"
    required property ProjectOverview overview
    required property ProjectSheets projectSheets
    required property TaskSheets taskSheets
    signal exportRequested()
    signal editRequested()

    contentWidth: width
    contentHeight: body.implicitHeight + Theme.spacingXxl
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    function approve(uuid) {
        const days = tab.overview.approveScope(uuid)
        if (days > 0)
            Sheets.confirm(tab, L10n.t("scope.push_due_confirm", { days: Fmt.number(days) }),
                           L10n.t("common.ok"), false, function(ok) {
                               if (ok && tab) tab.overview.pushDue(days)
                           })
    }
    function openChange(uuid) {
        tab.projectSheets.showScopeChangeForm(tab, tab.overview.projectUuid, uuid)
    }

    ScopeChangesModel { id: changes; projectUuid: tab.overview.projectUuid }

    ColumnLayout {
        id: body
        width: Math.min(tab.width - 2 * Theme.pageMargin, Theme.readingWidth)
        x: (tab.width - width) / 2
        y: Theme.spacingM
        spacing: Theme.spacingM

        // Quick actions.
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            Repeater {
                model: [
                    { name: "projectDetailStartTimer", glyph: "play", label: "timer.start", primary: true },
                    { name: "projectDetailExport", glyph: "pdf", label: "reports.pdf", primary: false },
                    { name: "projectDetailEdit", glyph: "edit", label: "common.edit", primary: false }
                ]
                delegate: AbstractButton {
                    id: action
                    required property var modelData
                    required property int index
                    objectName: action.modelData.name
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 72
                    Accessible.name: L10n.t(action.modelData.label)
                    enabled: action.index !== 1 || !ProjectDossier.running
                    onClicked: {
                        if (action.index === 0)
                            tab.taskSheets.showStartTimerSheet(tab, { presetProjectUuid: tab.overview.projectUuid })
                        else if (action.index === 1)
                            tab.exportRequested()
                        else
                            tab.editRequested()
                    }
                    background: Rectangle {
                        radius: Theme.radiusCard
                        color: action.modelData.primary ? Theme.primary
                               : action.down ? Theme.pressedSurface : Theme.surface
                        border.width: action.modelData.primary ? 0 : 1
                        border.color: Theme.outline
                        opacity: action.enabled ? 1 : 0.6
                    }
                    contentItem: ColumnLayout {
                        spacing: Theme.spacingXs
                        AppIcon {
                            Layout.alignment: Qt.AlignHCenter
                            glyph: action.modelData.glyph
                            color: action.modelData.primary ? Theme.primaryText : Theme.foreground
                        }
                        Label {
                            Layout.fillWidth: true
                            text: L10n.t(action.modelData.label)
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            font.pixelSize: Theme.fontSmall
                            font.bold: true
                            color: action.modelData.primary ? Theme.primaryText : Theme.foreground
                        }
                    }
                }
            }
        }

        // Status and progress.
        Card {
            objectName: "projectStatusCard"
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                StatusChip {
                    objectName: "projectDetailStatus"
                    text: tab.overview.statusLabel + "  ▾"
                    color: tab.overview.statusColor
                    tappable: true
                    onClicked: tab.projectSheets.showProjectStatusPicker(tab, tab.overview.projectUuid,
                                                                        tab.overview.statusName)
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "projectDetailDue"
                    visible: tab.overview.dueText.length > 0
                    text: L10n.t("projects.due_date") + ": " + tab.overview.dueText
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: tab.overview.clientName.length > 0
                spacing: Theme.spacingXs
                AppIcon { glyph: "person"; size: Theme.iconS; color: Theme.muted }
                Label {
                    objectName: "projectDetailClient"
                    Layout.fillWidth: true
                    text: tab.overview.clientName
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
            }
            Label {
                objectName: "projectDetailDescription"
                Layout.fillWidth: true
                visible: tab.overview.description.length > 0
                text: tab.overview.description
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: L10n.t("projects.progress")
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    objectName: "projectDetailPercent"
                    text: tab.overview.percentText
                    font.bold: true
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 8
                radius: 4
                color: Theme.tint(Theme.primary, 0.15)
                Rectangle {
                    width: parent.width * tab.overview.progress
                    height: parent.height
                    radius: 4
                    color: Theme.primary
                    x: tab.LayoutMirroring.enabled ? parent.width - width : 0
                }
            }
        }

        // Financial summary.
        Card {
            objectName: "projectSummaryCard"
            Label {
                Layout.fillWidth: true
                text: L10n.t("projects.financial_summary")
                font.bold: true
                font.pixelSize: Theme.fontBodyLarge
                horizontalAlignment: Text.AlignLeft
            }
            Repeater {
                model: tab.overview.summaryRows
                delegate: RowLayout {
                    id: summaryRow
                    required property var modelData
                    objectName: "summary_" + summaryRow.modelData.key
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: summaryRow.modelData.label
                        color: Theme.muted
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "summaryValue"
                        text: summaryRow.modelData.value
                        font.bold: true
                        color: summaryRow.modelData.color.length > 0 ? summaryRow.modelData.color : Theme.foreground
                    }
                }
            }
        }

        // Scope changes.
        SectionHeader {
            Layout.fillWidth: true
            title: L10n.t("scope.title")
            actionLabel: L10n.t("scope.new")
            onAction: tab.openChange("")
        }
        Label {
            objectName: "scopeEmpty"
            Layout.fillWidth: true
            visible: changes.empty
            text: L10n.t("scope.empty_sub")
            color: Theme.muted
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        Rectangle {
            objectName: "scopeWarning"
            Layout.fillWidth: true
            visible: changes.hasProposed
            implicitHeight: warningRow.implicitHeight + 2 * Theme.spacing
            radius: Theme.radius
            color: Theme.tint(Theme.amber, 0.1)
            RowLayout {
                id: warningRow
                anchors.fill: parent
                anchors.margins: Theme.spacing
                spacing: Theme.spacingS
                AppIcon { glyph: "warning"; size: Theme.iconM; color: Theme.amber; Layout.alignment: Qt.AlignTop }
                Label {
                    Layout.fillWidth: true
                    text: L10n.t("scope.free_worked_warning")
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        Repeater {
            model: changes
            delegate: ScopeChangeCard {
                Layout.fillWidth: true
                onOpenRequested: (uuid) => tab.openChange(uuid)
                onRemoveRequested: (uuid) => Sheets.deleteWithUndo(tab, "", true,
                                                                   () => Records.remove("scope_changes", uuid))
                onApproveRequested: (uuid) => tab.approve(uuid)
                onRejectRequested: (uuid) => tab.overview.rejectScope(uuid)
            }
        }

        // Terms.
        Card {
            objectName: "projectTermsCard"
            visible: tab.overview.termsVisible
            Label {
                Layout.fillWidth: true
                text: L10n.t("projects.scope")
                font.bold: true
                font.pixelSize: Theme.fontBodyLarge
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "projectTermsScope"
                Layout.fillWidth: true
                visible: tab.overview.scopeText.length > 0
                text: tab.overview.scopeText
                wrapMode: Text.Wrap
            }
            Flow {
                objectName: "projectTermChips"
                Layout.fillWidth: true
                spacing: Theme.spacingS
                visible: tab.overview.termChips.length > 0
                Repeater {
                    model: tab.overview.termChips
                    delegate: StatusChip {
                        required property var modelData
                        text: modelData.text
                        color: modelData.color
                    }
                }
            }
        }
    }
}
