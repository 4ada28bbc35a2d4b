pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The account's profile on the server: names, mobile, job title and the payment details that
// documents print, saved by ProfileForm; and the password, two-step sign-in and account
// deletion, each in its own sheet. A page for the root navigator (Route.Profile).
ScreenPage {
    id: page
    objectName: "profileScreen"
    namePrefix: "profile"
    title: L10n.t("settings.edit_profile")
    searchable: false
    canAdd: false

    ProfileForm {
        id: form
        onSaved: Sheets.showSnack(page, L10n.t("settings.profile_saved"))
    }

    function showChangePassword() { return Sheets.showAppSheet(page, changePasswordSheet, {}) }
    function showTwoFactor() {
        return Sheets.showAppSheet(page, twoFactorSheet, { enabling: !form.twoFactorEnabled })
    }
    function askDeleteAccount() {
        return Sheets.confirm(page, L10n.t("settings.delete_account_confirm"), L10n.t("settings.delete_account"), true,
                              function(ok) { if (ok && page) Sheets.showAppSheet(page, deleteAccountSheet, {}) })
    }

    Component { id: changePasswordSheet; ChangePasswordSheet {} }
    Component { id: twoFactorSheet; TwoFactorSheet {} }
    Component { id: deleteAccountSheet; DeleteAccountSheet {} }

    // A refused save shows where the fault is: the field scrolled into view, with the keys.
    Connections {
        target: form
        function onErrorChanged() {
            if (form.error.length === 0) return
            const name = form.faultyField()
            const field = name === "card" ? cardField
                        : name === "sheba" ? shebaField.input
                        : name === "mobile" ? mobileField.input
                        : name === "name" ? firstNameField.input : null
            if (!field) return
            const top = field.mapToItem(fields, 0, 0).y + fields.y - Theme.spacingXl
            const bottom = top + field.height + 2 * Theme.spacingXl + Theme.spacingL
            if (top < body.contentY) body.contentY = Math.max(0, top)
            else if (bottom > body.contentY + body.height)
                body.contentY = Math.min(bottom - body.height, Math.max(0, body.contentHeight - body.height))
            field.forceActiveFocus()
        }
    }

    // The form over the page's (empty) list, as on a placeholder page.
    Flickable {
        id: body
        objectName: "profileBody"
        anchors.fill: parent
        contentWidth: width
        contentHeight: fields.implicitHeight + Theme.spacingXl
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields
            width: Math.min(body.width, Theme.readingWidth) - 2 * Theme.pageMargin
            x: (body.width - width) / 2
            y: Theme.spacingXs
            spacing: Theme.spacing

            ErrorBanner {
                objectName: "profileError"
                Layout.fillWidth: true
                message: form.error.length > 0 ? L10n.t(form.error) : ""
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing
                AuthField {
                    id: firstNameField
                    objectName: "profileFirstName"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    ltr: false
                    label: L10n.t("auth.first_name")
                    text: form.firstName
                    onTextChanged: form.firstName = text
                }
                AuthField {
                    objectName: "profileLastName"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    ltr: false
                    label: L10n.t("auth.last_name")
                    text: form.lastName
                    onTextChanged: form.lastName = text
                }
            }
            AuthField {
                id: mobileField
                objectName: "profileMobile"
                Layout.fillWidth: true
                label: L10n.t("auth.mobile")
                placeholder: "09123456789"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: form.mobile
                onTextChanged: form.mobile = text
            }
            AuthField {
                objectName: "profileEmail"
                Layout.fillWidth: true
                label: L10n.t("auth.email")
                text: form.email
                input.readOnly: true
                input.enabled: false
            }
            AuthField {
                objectName: "profileJobTitle"
                Layout.fillWidth: true
                ltr: false
                label: L10n.t("settings.job_title")
                text: form.jobTitle
                onTextChanged: form.jobTitle = text
            }

            SectionHeader {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                title: L10n.t("settings.payment_section")
            }
            Label {
                Layout.fillWidth: true
                text: L10n.t("settings.payment_hint")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
            }
            AuthField {
                objectName: "profileHolder"
                Layout.fillWidth: true
                ltr: false
                label: L10n.t("settings.pay_holder")
                text: form.holderName
                onTextChanged: form.holderName = text
            }
            AuthField {
                objectName: "profileBank"
                Layout.fillWidth: true
                ltr: false
                label: L10n.t("settings.pay_bank")
                text: form.bankName
                onTextChanged: form.bankName = text
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                FieldLabel {
                    Layout.fillWidth: true
                    text: L10n.t("settings.pay_card")
                }
                IntField {
                    id: cardField
                    objectName: "profileCard"
                    Accessible.name: L10n.t("settings.pay_card")
                    Layout.fillWidth: true
                    maxDigits: form.cardMaxDigits
                    text: form.cardNumber
                    onTextChanged: form.cardNumber = text
                }
                Label {
                    objectName: "profileCardWarning"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingXs + 2
                    visible: form.cardWarning.length > 0
                    text: visible ? L10n.t(form.cardWarning) : ""
                    color: Theme.error
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                AuthField {
                    id: shebaField
                    objectName: "profileSheba"
                    Layout.fillWidth: true
                    label: L10n.t("settings.pay_sheba")
                    placeholder: "IR…"
                    text: form.sheba
                    onTextChanged: form.sheba = text
                }
                Label {
                    objectName: "profileShebaWarning"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingXs + 2
                    visible: form.shebaWarning.length > 0
                    text: visible ? L10n.t(form.shebaWarning) : ""
                    color: Theme.error
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
            }

            BusyButton {
                objectName: "profileSave"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                text: L10n.t("common.save")
                busy: form.busy
                onClicked: form.save()
            }

            Button {
                objectName: "profileChangePassword"
                Layout.fillWidth: true
                flat: true
                text: L10n.t("settings.change_password")
                font.capitalization: Font.MixedCase  // as the filled Save above it
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.tint(Theme.foreground, 0.25)
                    implicitHeight: 44
                }
                onClicked: page.showChangePassword()
            }

            SettingsCard {
                Layout.fillWidth: true
                SettingsRow {
                    objectName: "profileTwoFactor"
                    divider: false
                    glyph: "shield"
                    title: L10n.t("settings.two_factor")
                    subtitle: L10n.t("settings.two_factor_sub")
                    showSwitch: true
                    on: form.twoFactorEnabled
                    onActivated: page.showTwoFactor()
                }
            }

            Button {
                objectName: "profileDelete"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Theme.spacingXl
                flat: true
                text: L10n.t("settings.delete_account")
                contentItem: Label {
                    text: L10n.t("settings.delete_account")
                    color: Theme.destructive
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                }
                onClicked: page.askDeleteAccount()
            }
        }
    }
}
