/*
 * Carries a failed request's message, HTTP status and JSON error body to the code awaiting the
 * call, and can pick the first field error out of that body.
 */
#include "api/api_exception.h"

using Json = nlohmann::ordered_json;

ApiException::ApiException(QString message, std::optional<int> statusCode, std::optional<Json> data)
    : message_(std::move(message)), statusCode_(statusCode), data_(std::move(data)) {
    // what() hands out a bare pointer, so the text has to live in the object.
    what_ = toString().toStdString();
}

QString ApiException::toString() const {
    return QStringLiteral("ApiException(%1, %2)")
        .arg(statusCode_ ? QString::number(*statusCode_) : QStringLiteral("null"), message_);
}

// {"errors":{"email":["taken","short"]}} gives "taken", since ordered_json keeps the server's
// order; a missing or empty list gives nullopt.
std::optional<QString> ApiException::firstValidationError() const {
    if (!data_ || !data_->is_object()) return std::nullopt;
    auto errors = data_->find("errors");
    if (errors == data_->end() || !errors->is_object() || errors->empty()) return std::nullopt;
    const Json& first = errors->begin().value();
    if (!first.is_array() || first.empty()) return std::nullopt;
    const Json& text = first.front();
    return QString::fromStdString(text.is_string() ? text.get<std::string>() : text.dump());
}
