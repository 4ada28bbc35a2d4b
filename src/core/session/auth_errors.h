#pragma once

#include <QString>

#include <exception>

// The user-facing text for a failed sign-in or profile request.
QString authErrorMessage(const std::exception& error);
// The translation key behind authErrorMessage, and the seconds placeholder when it has one.
QString authErrorKey(const std::exception& error);
// How long a "too_many_requests" answer asks to wait, in seconds: its Retry-After, a
// "retry_after" member, or the code window.
int authWaitSeconds(const std::exception& error);
