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
    QString toString() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::optional<int> statusCode_;
    std::optional<nlohmann::ordered_json> data_;
    std::string what_;
};
