/*
 * Parses, prints and orders semantic versions, and tells whether one is above the client's own.
 * parse fills the fields from text it has checked as a whole, text joins them again, and
 * needUpdate relies on compare through the greater-than operator.
 */
#include "host/services/SemVersion.h"

#include <QtCore/QRegularExpression>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isNumeric(const QString& s) {
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return !s.isEmpty();
}

int compareIdentifiers(const QString& a, const QString& b) {
    const bool an = isNumeric(a), bn = isNumeric(b);
    if (an && bn) {
        // Parsed numbers have no leading zeros, so the longer one is larger: "10" is above "9".
        // Comparing as text also avoids overflow for long identifiers.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    // A number ranks below a word: 1.0.0-2 comes before 1.0.0-alpha.
    if (an != bn) return an ? -1 : 1;
    return a.compare(b);
}

} // namespace

SemVersion SemVersion::parse(const QString& text) {
    // It ends in \z because $ would also accept a line end after the version.
    static const QRegularExpression form(
        u"^(0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)"
        u"(?:-((?:0|[1-9]\\d*|\\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\\.(?:0|[1-9]\\d*|\\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?"
        u"(?:\\+([0-9a-zA-Z-]+(?:\\.[0-9a-zA-Z-]+)*))?\\z"_s);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) throw std::runtime_error("not a version: \"" + text.toStdString() + "\"");
    SemVersion v;
    bool ok[3] = {};
    v.major = m.captured(1).toInt(&ok[0]);
    v.minor = m.captured(2).toInt(&ok[1]);
    v.patch = m.captured(3).toInt(&ok[2]);
    // The pattern does not limit the digits: 2147483648 matches it but does not fit an int.
    if (!ok[0] || !ok[1] || !ok[2])
        throw std::runtime_error("version number too large: \"" + text.toStdString() + "\"");
    if (m.capturedLength(4) > 0) v.preRelease = m.captured(4).split(u'.');
    if (m.capturedLength(5) > 0) v.build = m.captured(5).split(u'.');
    return v;
}

QString SemVersion::text() const {
    QString s = u"%1.%2.%3"_s.arg(major).arg(minor).arg(patch);
    if (!preRelease.isEmpty()) s += u'-' + preRelease.join(u'.');
    if (!build.isEmpty()) s += u'+' + build.join(u'.');
    return s;
}

int SemVersion::compare(const SemVersion& other) const {
    for (auto [a, b] : {std::pair{major, other.major}, {minor, other.minor}, {patch, other.patch}})
        if (a != b) return a < b ? -1 : 1;
    if (preRelease.isEmpty() || other.preRelease.isEmpty())
        return preRelease.isEmpty() == other.preRelease.isEmpty() ? 0 : (preRelease.isEmpty() ? 1 : -1);
    for (qsizetype i = 0; i < std::min(preRelease.size(), other.preRelease.size()); ++i)
        if (const int c = compareIdentifiers(preRelease[i], other.preRelease[i])) return c < 0 ? -1 : 1;
    // All shared parts are equal, so the longer list wins: rc.1 is above rc.
    if (preRelease.size() == other.preRelease.size()) return 0;
    return preRelease.size() < other.preRelease.size() ? -1 : 1;
}

bool needUpdate(const SemVersion& version) {
    return version > kVersion;
}
