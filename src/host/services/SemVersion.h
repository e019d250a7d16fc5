#pragma once
// Semantic versions as the update server writes them: major.minor.patch with optional pre-release and build parts.
#include <QtCore/QString>
#include <QtCore/QStringList>

struct SemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    QStringList preRelease;
    QStringList build;

    // The whole text must be a version: no spaces, no line end. Throws with the reason otherwise.
    static SemVersion parse(const QString& text);
    // The canonical text: the three numbers joined by points, then "-" pre-release and "+" build.
    QString text() const;
    // Orders by the numbers, then a pre-release below the same version without one; build parts do not order.
    int compare(const SemVersion& other) const;

    bool operator<(const SemVersion& other) const { return compare(other) < 0; }
    bool operator>(const SemVersion& other) const { return compare(other) > 0; }
};

// The client's own version.
inline const SemVersion kVersion{6, 0, 7, {}, {}};

// Whether `version` orders above the client's own version.
bool needUpdate(const SemVersion& version);
