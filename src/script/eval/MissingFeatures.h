#pragma once
// The parts of Dart that the script language leaves out, each with what serves instead: the reports of a script
// that uses one name the feature, so that an author need not guess from a kind name.
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// For a node kind that scripts do not evaluate (as the parser names it): the line that names the Dart feature and
// what serves instead; none for a kind that is no left-out feature.
std::optional<QString> missingFeatureOfKind(QStringView kindName);

// For a member read on a text, number, truth value or list (which have no members in scripts): the line that names
// the Dart member and the routine that serves instead; none for other targets.
std::optional<QString> missingMemberOf(QStringView typeName, QStringView member);
