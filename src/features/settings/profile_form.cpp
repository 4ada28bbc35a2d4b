/*
 * Copies the signed-in profile and its payment details into plain string fields, checks them and
 * sends the cleaned values back through the session. load() fills the fields, edits pass through
 * set(), validate() and faultyField() judge them by the same rules, and writeAsync() sends what
 * update() builds. The fields keep the text as typed, so an edit reaches the session only through
 * a save.
 */
#include "profile_form.h"

#include "app_context.h"
#include "session/auth_errors.h"
#include "session/payment_info.h"
#include "session/profile_rules.h"
#include "session/session_controller.h"
#include "utils/digits.h"
#include "utils/formats.h"

ProfileForm::ProfileForm(QObject* parent) : ProfileForm(static_cast<SessionController*>(nullptr), parent) {}

ProfileForm::ProfileForm(SessionController& session, QObject* parent) : ProfileForm(&session, parent) {}

// The page stays open after a save: it shows what the server stored and takes the next save.
ProfileForm::ProfileForm(SessionController* session, QObject* parent) : RecordForm(parent), session_(session) {
    // A new session state refreshes only the two-factor switch; reloading the fields here would
    // wipe what the user is typing.
    connect(&this->session(), &SessionController::stateChanged, this, &ProfileForm::twoFactorChanged);
    connect(this, &RecordForm::saved, this, [this] {
        reload();
        setBusy(false);
    });
    reload();
}

// With a null session_ the application's session is looked up on each call, so the form keeps no
// pointer to it.
SessionController& ProfileForm::session() const { return session_ ? *session_ : app().session(); }

void ProfileForm::set(QString& field, const QString& value) {
    // An equal value stays silent, which ends the loop when a bound text field writes back what it
    // was just given.
    if (field == value) return;
    field = value;
    emit fieldsChanged();
}

bool ProfileForm::load() {
    const auto& user = session().state().user;
    const PaymentInfo pay = PaymentInfo::fromProfile(user);
    firstName_ = user ? user->firstName : QString();
    lastName_ = user ? user->lastName : QString();
    mobile_ = user ? user->mobile : QString();
    email_ = user ? user->email : QString();
    jobTitle_ = user ? user->jobTitle.value_or(QString()) : QString();
    holderName_ = pay.holderName;
    bankName_ = pay.bankName;
    cardNumber_ = Formats::faDigitsIfFa(pay.cardNumber);
    sheba_ = pay.sheba;
    emit fieldsChanged();
    return user.has_value();
}

QString ProfileForm::cardWarning() const { return ProfileRules::cardWarning(cardNumber_); }
QString ProfileForm::shebaWarning() const { return ProfileRules::shebaWarning(sheba_); }
int ProfileForm::cardMaxDigits() const { return ProfileRules::kCardDigits; }

bool ProfileForm::twoFactorEnabled() const {
    const auto& user = session().state().user;
    return user && user->twoFactorEnabled;
}

QString ProfileForm::validate() const {
    // The order must match faultyField(): with a bad mobile and a bad card this returns the
    // mobile's message and that one returns "mobile", so banner and focus agree.
    for (const QString& problem : {ProfileRules::nameError(firstName_, lastName_), ProfileRules::mobileError(mobile_),
                                   ProfileRules::cardError(cardNumber_), ProfileRules::shebaError(sheba_)})
        if (!problem.isEmpty()) return problem;
    return {};
}

QString ProfileForm::faultyField() const {
    if (!ProfileRules::nameError(firstName_, lastName_).isEmpty()) return QStringLiteral("name");
    if (!ProfileRules::mobileError(mobile_).isEmpty()) return QStringLiteral("mobile");
    if (!ProfileRules::cardError(cardNumber_).isEmpty()) return QStringLiteral("card");
    if (!ProfileRules::shebaError(sheba_).isEmpty()) return QStringLiteral("sheba");
    return {};
}

ProfileUpdate ProfileForm::update() const {
    ProfileUpdate u;
    u.firstName = firstName_.trimmed();
    u.lastName = lastName_.trimmed();
    u.mobile = normalizeMobile(mobile_);
    u.jobTitle = jobTitle_.trimmed();
    u.bankHolderName = holderName_.trimmed();
    u.bankName = bankName_.trimmed();
    u.bankCardNumber = ProfileRules::cardDigits(cardNumber_);
    u.bankSheba = ProfileRules::cleanSheba(sheba_);
    return u;
}

QCoro::Task<QString> ProfileForm::writeAsync() {
    co_await session().updateProfile(update());
    co_return QString();
}

QString ProfileForm::failureKey(const std::exception& error) const { return authErrorKey(error); }
