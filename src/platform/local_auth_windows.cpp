// Windows Hello through the WinRT user consent verifier. Its calls block, so they run on a
// short-lived thread that the UI awaits.
#include "winrt_support.h"

#if ZELVANT_HAS_WINRT

#include "local_auth_platform.h"

#include <QCoro/QCoroThread>
#include <QThread>

#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Security.Credentials.UI.h>

#include <memory>

namespace {
using winrt::Windows::Security::Credentials::UI::UserConsentVerificationResult;
using winrt::Windows::Security::Credentials::UI::UserConsentVerifier;
using winrt::Windows::Security::Credentials::UI::UserConsentVerifierAvailability;

// Runs work on a thread of its own and resumes the awaiting coroutine once that thread has
// finished. The result is shared by both and read only after the wait, so it needs no lock. An
// exception, from the apartment setup too, counts as false.
template <typename F>
QCoro::Task<bool> offThread(F work) {
    auto result = std::make_shared<bool>(false);
    std::unique_ptr<QThread> thread(QThread::create([work, result] {
        try {
            // A new thread has joined no apartment yet, and the blocking get() in the work is not
            // meant for a single-threaded one.
            winrt::init_apartment(winrt::apartment_type::multi_threaded);
            *result = work();
        } catch (...) {
            *result = false;
        }
    }));
    thread->start();
    co_await qCoro(thread.get()).waitForFinished();
    co_return *result;
}

class WindowsHelloAuth : public LocalAuth {
public:
    QCoro::Task<BiometricSupport> support() override {
        const bool ready = co_await offThread([] {
            return UserConsentVerifier::CheckAvailabilityAsync().get() ==
                   UserConsentVerifierAvailability::Available;
        });
        // Hello does not list enrolled kinds; "available" means one is set up.
        co_return BiometricSupport{ready, ready, ready ? 1 : 0};
    }

    QCoro::Task<bool> authenticate(QString reason) override {
        const winrt::hstring message(reinterpret_cast<const wchar_t*>(reason.utf16()),
                                     reason.size());
        // Started outside the co_await, as everywhere: g++ destroys a capturing lambda of a
        // co_await expression twice (MSVC does not, but the rule is kept for one way of writing).
        auto verified = offThread([message] {
            return UserConsentVerifier::RequestVerificationAsync(message).get() ==
                   UserConsentVerificationResult::Verified;
        });
        co_return co_await std::move(verified);
    }
};
}  // namespace

std::shared_ptr<LocalAuth> makePlatformLocalAuth() {
    return std::make_shared<WindowsHelloAuth>();
}

#endif
