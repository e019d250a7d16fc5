#pragma once
// Base64 and HMAC-then-base64 of texts.
#include <QtCore/QString>

#include <stdexcept>

class TqEncryptUtil {
public:
    // Thrown by decodeBase64 for text that is not base64.
    struct FormatError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Standard base64 of the UTF-8 bytes.
    static QString encodeBase64(const QString& text);
    // One character per decoded byte (codes 0 to 255), as callers of the platform expect; throws FormatError.
    static QString decodeBase64(const QString& text);
    static QString hmacSHA1AndBase64(const QString& key, const QString& text);
    static QString hmacSHA256AndBase64(const QString& key, const QString& text);
};
