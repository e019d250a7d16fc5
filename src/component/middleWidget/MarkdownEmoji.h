#pragma once
// Emoji shortcodes of Markdown text (":smile:"): the names people type in chats and issue trackers.
#include <QtCore/QString>

#include <optional>

// The emoji of a shortcode name (without its colons), or none for a name the table lacks.
std::optional<QString> markdownEmoji(const QString& name);

// `text` with every ":name:" whose name the table holds replaced by its emoji; other names stay as typed.
QString replaceMarkdownEmoji(const QString& text);
