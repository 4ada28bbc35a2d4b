/*
 * Shows notifications through a tray icon and, where the toast platform accepts the program's id,
 * hands timed ones to Windows as scheduled toasts. initialise must run first: it creates the icon
 * that show needs and tries to fill toasts_, whose presence decides whether scheduleAt, withdraw
 * and withdrawAll have anything to work with. A failed toast setup is only logged, leaving the
 * tray in use. The coroutines contain no co_await, so they run through in the caller's thread, and
 * a thrown NotifierError reaches the caller when it awaits the task.
 */
#include <QtGlobal>

#ifdef Q_OS_WIN

#include "tray_notifier.h"

#include <QDateTime>
#include <QIcon>
#include <QLoggingCategory>
#include <QSettings>
#include <QSystemTrayIcon>

#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>

#include "winrt_support.h"

#if ZELVANT_HAS_WINRT
#include <winrt/Windows.Data.Xml.Dom.h>
#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.UI.Notifications.h>

#include <chrono>
#include <optional>
#endif

Q_LOGGING_CATEGORY(lcTray, "zelvant.notifications.windows")

#if ZELVANT_HAS_WINRT
namespace wn = winrt::Windows::UI::Notifications;
namespace dom = winrt::Windows::Data::Xml::Dom;

namespace {

// The cast relies on wchar_t being 16 bits wide on Windows, the same unit QString stores. The
// length is passed along, so the text is not cut at an embedded null.
winrt::hstring hs(const QString& text) {
    return winrt::hstring(reinterpret_cast<const wchar_t*>(text.utf16()), uint32_t(text.size()));
}

QString qs(const winrt::hstring& text) {
    return QString::fromWCharArray(text.c_str(), int(text.size()));
}

// scheduleAt and withdraw must use the same group: a delivered toast is looked up in the history
// by tag, group and application id together.
const wchar_t* const kGroup = L"zelvant";

}  // namespace

struct TrayNotifier::Toasts {
    QString appId;
    // Optional because a ToastNotifier has no default constructor. It is set before a Toasts
    // object is moved into toasts_, so the methods dereference it without checking.
    std::optional<wn::ToastNotifier> notifier;

    // Every scheduled toast of ours carries our id as its tag.
    void unschedule(const winrt::hstring& tag) {
        // An empty tag matches every scheduled toast, which is how withdrawAll clears the
        // schedule; scheduleAt and withdraw pass an id as text, which is not empty.
        for (const wn::ScheduledToastNotification& t : notifier->GetScheduledToastNotifications())
            if (tag.empty() || t.Tag() == tag) notifier->RemoveFromSchedule(t);
    }
};
#else
// The empty definition completes the type for the unique_ptr member; in this build toasts_ stays
// null.
struct TrayNotifier::Toasts {};
#endif

TrayNotifier::TrayNotifier() = default;

// Defined here and not in the header, because destroying toasts_ and deleting tray_ both need the
// complete types.
TrayNotifier::~TrayNotifier() {
    delete tray_;
}

QCoro::Task<void> TrayNotifier::initialise(const NotifierIdentity& identity) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw NotifierError(QStringLiteral("no system tray"));
    if (!QSystemTrayIcon::supportsMessages())
        throw NotifierError(QStringLiteral("the tray shows no messages"));
    // A repeated call keeps the existing icon and its tooltip and just shows it again.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/images/logo.png")));
        tray_->setToolTip(identity.appName);
    }
    tray_->show();

#if ZELVANT_HAS_WINRT
    // Scheduled toasts need an application user model id the toast platform knows. A program
    // that is not installed as a package registers it under the user's classes; without it
    // (older systems, toasts turned off by policy) the tray and our own schedule do the work.
    if (!toasts_) {
        // toasts_ is assigned as the last step, so a failure anywhere in between leaves it null
        // and a later initialise tries again.
        try {
            QSettings registration(
                QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\AppUserModelId\\") +
                    identity.appUserModelId,
                QSettings::NativeFormat);
            registration.setValue(QStringLiteral("DisplayName"), identity.appName);
            // Writes the value out now, so that status() below reports a refused registry write
            // and not merely a pending one.
            registration.sync();
            if (registration.status() != QSettings::NoError)
                throw NotifierError(QStringLiteral("the application id could not be registered"));
            const std::wstring appId = identity.appUserModelId.toStdWString();
            // Turns a failing HRESULT into the hresult_error caught below, so this failure ends
            // like the others: no toasts, but a working tray.
            winrt::check_hresult(SetCurrentProcessExplicitAppUserModelID(appId.c_str()));
            auto toasts = std::make_unique<Toasts>();
            toasts->appId = identity.appUserModelId;
            toasts->notifier =
                wn::ToastNotificationManager::CreateToastNotifier(hs(identity.appUserModelId));
            if (toasts->notifier->Setting() != wn::NotificationSetting::Enabled)
                throw NotifierError(QStringLiteral("toasts are turned off for this program"));
            toasts_ = std::move(toasts);
        } catch (const winrt::hresult_error& e) {
            qCDebug(lcTray).noquote()
                << QStringLiteral("scheduled toasts unavailable: ") + qs(e.message());
        } catch (const NotifierError& e) {
            qCDebug(lcTray).noquote()
                << QStringLiteral("scheduled toasts unavailable: ") + e.message();
        }
    }
#else
    // Taskbar grouping still follows the id; reminders are the program's own schedule.
    const std::wstring appId = identity.appUserModelId.toStdWString();
    SetCurrentProcessExplicitAppUserModelID(appId.c_str());
    qCDebug(lcTray) << "scheduled toasts unavailable: built without C++/WinRT";
#endif
    co_return;
}

QCoro::Task<void> TrayNotifier::show(int, const QString& title, const QString& body) {
    // Holds until initialise has passed both tray checks. The id goes unused, since a tray message
    // offers nothing to address it by later.
    if (!tray_) throw NotifierError(QStringLiteral("tray not initialised"));
    tray_->showMessage(title, body, QSystemTrayIcon::Information);
    co_return;
}

bool TrayNotifier::schedulesWhileClosed() const {
    return toasts_ != nullptr;
}

QCoro::Task<void> TrayNotifier::scheduleAt(int id, qint64 atMs, const QString& title,
                                           const QString& body) {
    // Callers can ask schedulesWhileClosed first. Without C++/WinRT this line throws on each call,
    // and the rest of the body does nothing.
    if (!toasts_) throw NotifierError(QStringLiteral("scheduled toasts unavailable"));
#if ZELVANT_HAS_WINRT
    // Windows refuses a delivery time that has passed; such a one is ours to show.
    if (atMs <= QDateTime::currentMSecsSinceEpoch())
        throw NotifierError(QStringLiteral("the moment has passed"));
    try {
        const winrt::hstring tag = hs(QString::number(id));
        // Replaces an earlier toast of the same id; adding without this would leave both in the
        // schedule. The time check above comes first, so a moment that has passed leaves the
        // earlier toast in place.
        toasts_->unschedule(tag);
        dom::XmlDocument content =
            wn::ToastNotificationManager::GetTemplateContent(wn::ToastTemplateType::ToastText02);
        const dom::XmlNodeList texts = content.GetElementsByTagName(L"text");
        // This template has two text elements, the heading and then the body. Adding the strings
        // as text nodes keeps characters such as < and & literal instead of having them read as
        // markup.
        texts.Item(0).AppendChild(content.CreateTextNode(hs(title)));
        texts.Item(1).AppendChild(content.CreateTextNode(hs(body)));
        // atMs counts milliseconds from the Unix epoch in UTC, so 1000 means one second past
        // midnight on 1 January 1970. from_sys then moves the value to the epoch that WinRT times
        // use.
        const auto when = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::milliseconds(atMs)));
        wn::ScheduledToastNotification toast(content, winrt::clock::from_sys(when));
        toast.Tag(tag);
        toast.Group(kGroup);
        toasts_->notifier->AddToSchedule(toast);
    } catch (const winrt::hresult_error& e) {
        throw NotifierError(qs(e.message()));
    }
#else
    Q_UNUSED(id);
    Q_UNUSED(atMs);
    Q_UNUSED(title);
    Q_UNUSED(body);
#endif
    co_return;
}

QCoro::Task<void> TrayNotifier::withdraw(int id) {
    // Without toasts there is nothing to take back, so this is a quiet success, unlike scheduleAt,
    // which throws.
    if (!toasts_) co_return;
#if ZELVANT_HAS_WINRT
    try {
        const winrt::hstring tag = hs(QString::number(id));
        // A toast is either still waiting or already delivered, and each state has its own list:
        // this clears the schedule, the next line the notification history.
        toasts_->unschedule(tag);
        wn::ToastNotificationManager::History().Remove(tag, kGroup, hs(toasts_->appId));
    } catch (const winrt::hresult_error& e) {
        throw NotifierError(qs(e.message()));
    }
#else
    Q_UNUSED(id);
#endif
    co_return;
}

QCoro::Task<void> TrayNotifier::withdrawAll() {
    if (!toasts_) co_return;
#if ZELVANT_HAS_WINRT
    try {
        toasts_->unschedule({});
        wn::ToastNotificationManager::History().Clear(hs(toasts_->appId));
    } catch (const winrt::hresult_error& e) {
        throw NotifierError(qs(e.message()));
    }
#endif
    co_return;
}

#endif
