// Declarations only, shaped like the C++/WinRT projection's, for the parts the Windows layers
// call: enough for a syntax check where the Windows SDK's generated headers do not exist. The
// WinRT signatures themselves are checked only by an MSVC build.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string_view>

namespace winrt {

// The constructors are implicit, so a wide literal can be passed wherever a const hstring& is
// expected; the sized one takes text without a terminator.
struct hstring {
    hstring() = default;
    hstring(const wchar_t* text);
    hstring(const wchar_t* text, uint32_t size);
    const wchar_t* c_str() const noexcept;
    uint32_t size() const noexcept;
    bool empty() const noexcept;
    // A friend is found only when one side is already an hstring; the other side may then be a
    // wide literal.
    friend bool operator==(const hstring&, const hstring&) noexcept;
};

struct hresult_error {
    hstring message() const noexcept;
};

// Returns nothing: in C++/WinRT a failing HRESULT arrives as a thrown hresult_error, so callers
// catch it instead of testing a value.
void check_hresult(HRESULT result);

enum class apartment_type : int32_t { multi_threaded = 0, single_threaded = 2 };
void init_apartment(apartment_type type = apartment_type::multi_threaded);

// One tick is 100 nanoseconds, so a second is 10,000,000 ticks. The duration is spelled out
// because time_point would otherwise look for clock::duration, which is not declared here.
struct clock {
    using time_point = std::chrono::time_point<clock, std::chrono::duration<int64_t, std::ratio<1, 10000000>>>;
    // Needed because time points of different clocks do not convert by themselves; WinRT counts
    // from 1601, system_clock from 1970.
    static time_point from_sys(const std::chrono::system_clock::time_point& time) noexcept;
};

namespace Windows::Foundation {
using DateTime = clock::time_point;

template <typename T>
struct IAsyncOperation {
    // In C++/WinRT this blocks the calling thread until the operation has finished.
    T get() const;
};

namespace Collections {
template <typename T>
struct IVectorView {
    const T* begin() const;
    const T* end() const;
    uint32_t Size() const;
};
}  // namespace Collections
}  // namespace Windows::Foundation

namespace Windows::Data::Xml::Dom {
struct IXmlNode;
struct XmlText;
struct IXmlNode {
    IXmlNode AppendChild(const IXmlNode& child) const;
    // Left implicit so that the result of CreateTextNode() can go straight into AppendChild().
    IXmlNode(const XmlText&);
};
struct XmlText {};
struct XmlNodeList {
    IXmlNode Item(uint32_t index) const;
    uint32_t Length() const;
};
struct XmlDocument {
    XmlDocument();
    XmlNodeList GetElementsByTagName(const hstring& name) const;
    XmlText CreateTextNode(const hstring& data) const;
};
}  // namespace Windows::Data::Xml::Dom

namespace Windows::UI::Notifications {
enum class NotificationSetting : int32_t {
    Enabled = 0, DisabledForApplication = 1, DisabledForUser = 2, DisabledByGroupPolicy = 3,
    DisabledByManifest = 4
};
// The values jump from 0 to 4 because the image templates 02 to 04 hold 1 to 3 in the projection.
enum class ToastTemplateType : int32_t {
    ToastImageAndText01 = 0, ToastText01 = 4, ToastText02 = 5, ToastText03 = 6, ToastText04 = 7
};
struct ScheduledToastNotification {
    ScheduledToastNotification(const Windows::Data::Xml::Dom::XmlDocument& content,
                               const Windows::Foundation::DateTime& deliveryTime);
    hstring Tag() const;
    // Setters are const as in the projection, where the object is a handle: a const handle can
    // still change what it refers to.
    void Tag(const hstring& value) const;
    hstring Group() const;
    void Group(const hstring& value) const;
};
struct ToastNotifier {
    NotificationSetting Setting() const;
    void AddToSchedule(const ScheduledToastNotification& toast) const;
    // Takes the notification itself, not its tag, so one scheduled earlier has to be picked out of
    // GetScheduledToastNotifications() first.
    void RemoveFromSchedule(const ScheduledToastNotification& toast) const;
    Windows::Foundation::Collections::IVectorView<ScheduledToastNotification> GetScheduledToastNotifications() const;
};
struct ToastNotificationHistory {
    // All three arguments are hstrings, so a swapped order still compiles; tag comes before group.
    void Remove(const hstring& tag, const hstring& group, const hstring& applicationId) const;
    void Clear(const hstring& applicationId) const;
};
struct ToastNotificationManager {
    static ToastNotifier CreateToastNotifier(const hstring& applicationId);
    static Windows::Data::Xml::Dom::XmlDocument GetTemplateContent(ToastTemplateType type);
    static ToastNotificationHistory History();
};
}  // namespace Windows::UI::Notifications

namespace Windows::Security::Credentials::UI {
enum class UserConsentVerifierAvailability : int32_t {
    Available = 0, DeviceNotPresent = 1, NotConfiguredForUser = 2, DisabledByPolicy = 3, DeviceBusy = 4
};
// Values 0 to 4 match UserConsentVerifierAvailability, but the types do not convert; 5 and 6 can
// only come from a prompt.
enum class UserConsentVerificationResult : int32_t {
    Verified = 0, DeviceNotPresent = 1, NotConfiguredForUser = 2, DisabledByPolicy = 3,
    DeviceBusy = 4, RetriesExhausted = 5, Canceled = 6
};
struct UserConsentVerifier {
    static Windows::Foundation::IAsyncOperation<UserConsentVerifierAvailability> CheckAvailabilityAsync();
    static Windows::Foundation::IAsyncOperation<UserConsentVerificationResult> RequestVerificationAsync(
        const hstring& message);
};
}  // namespace Windows::Security::Credentials::UI

}  // namespace winrt
