#include "norm/TqEncryptUtil.h"

#include <QtCore/QByteArray>
#include <QtCore/QMessageAuthenticationCode>

namespace {
QString hmacBase64(QCryptographicHash::Algorithm algorithm, const QString& key, const QString& text) {
    return QString::fromLatin1(QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), algorithm).toBase64());
}
} // namespace

QString TqEncryptUtil::encodeBase64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString TqEncryptUtil::decodeBase64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Qt accepts a missing "=" fill; standard base64 does not.
    if (!decoded || text.size() % 4 != 0) throw FormatError("Invalid base64 text: " + text.toStdString());
    return QString::fromLatin1(*decoded);
}

QString TqEncryptUtil::hmacSHA1AndBase64(const QString& key, const QString& text) {
    return hmacBase64(QCryptographicHash::Sha1, key, text);
}

QString TqEncryptUtil::hmacSHA256AndBase64(const QString& key, const QString& text) {
    return hmacBase64(QCryptographicHash::Sha256, key, text);
}
