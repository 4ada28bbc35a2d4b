#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>

// The one error of a failed server request. `message` is the server's own error code, or
// "error", "network_error" or "download_failed" when the server gave none.
class ApiException : public std::exception {
public:
    ApiException(QString message, std::optional<int> statusCode = std::nullopt,
                 std::optional<nlohmann::ordered_json> data = std::nullopt);

    const QString& message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }
    const std::optional<nlohmann::ordered_json>& data() const { return data_; }
    std::optional<QString> firstValidationError() const;
    // The answer's Retry-After, in seconds, when it gave one.
    std::optional<int> retryAfterSeconds() const { return retryAfter_; }
    void setRetryAfterSeconds(std::optional<int> seconds) { retryAfter_ = seconds; }
    // No answer because the server's certificate was refused.
    bool certificateFailure() const { return certificate_; }
    void setCertificateFailure(bool refused) { certificate_ = refused; }
    QString toString() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::optional<int> statusCode_;
    std::optional<nlohmann::ordered_json> data_;
    std::string what_;
    std::optional<int> retryAfter_;
    bool certificate_ = false;
};
