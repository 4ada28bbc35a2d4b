/*
 * Value type for the sign-in state, compared member by member so that a holder can tell whether
 * anything changed.
 */
#pragma once

#include "session/user_profile.h"

#include <QObject>

#include <optional>

namespace AuthStageNs {
Q_NAMESPACE
enum class AuthStage { Guest, Authenticated };
Q_ENUM_NS(AuthStage)
}  // namespace AuthStageNs
using AuthStage = AuthStageNs::AuthStage;

struct SessionState {
    AuthStage stage = AuthStage::Guest;
    std::optional<UserProfile> user;

    // The stage stays; only the user is replaced.
    SessionState copyWith(const UserProfile& newUser) const { return {stage, newUser}; }
    static SessionState signedOut() { return {}; }

    bool operator==(const SessionState&) const = default;
};
