/*
 * Swaps Markdown shortcodes such as ":fire:" for emoji by looking their names up in a fixed table.
 * The constant array becomes a hash on the first lookup, and the same hash serves later calls.
 * replaceMarkdownEmoji scans a text with a regular expression, asks markdownEmoji about the names
 * it finds and copies the text between hits unchanged. A new table entry must keep to the
 * characters the expression admits, or it will not be replaced in running text.
 */
#include "component/middleWidget/MarkdownEmoji.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both strings are null-terminated UTF-16 literals, so the array can be constexpr. The emoji is a
// string because one may take several code units or even two code points, as the flag of "cn"
// does.
struct EmojiName {
    const char16_t* name;
    const char16_t* emoji;
};

// Shortcode names as chat and code-hosting sites spell them.
constexpr EmojiName kEmojiNames[] = {
    {u"smile", u"😄"},
    {u"smiley", u"😃"},
    {u"grinning", u"😀"},
    {u"grin", u"😁"},
    {u"laughing", u"😆"},
    {u"satisfied", u"😆"},
    {u"sweat_smile", u"😅"},
    {u"joy", u"😂"},
    {u"rofl", u"🤣"},
    {u"blush", u"😊"},
    {u"innocent", u"😇"},
    {u"slightly_smiling_face", u"🙂"},
    {u"upside_down_face", u"🙃"},
    {u"wink", u"😉"},
    {u"relieved", u"😌"},
    {u"heart_eyes", u"😍"},
    {u"kissing_heart", u"😘"},
    {u"yum", u"😋"},
    {u"stuck_out_tongue", u"😛"},
    {u"stuck_out_tongue_winking_eye", u"😜"},
    {u"sunglasses", u"😎"},
    {u"nerd_face", u"🤓"},
    {u"thinking", u"🤔"},
    {u"neutral_face", u"😐"},
    {u"expressionless", u"😑"},
    {u"no_mouth", u"😶"},
    {u"smirk", u"😏"},
    {u"unamused", u"😒"},
    {u"roll_eyes", u"🙄"},
    {u"grimacing", u"😬"},
    {u"pensive", u"😔"},
    {u"confused", u"😕"},
    {u"worried", u"😟"},
    {u"disappointed", u"😞"},
    {u"cry", u"😢"},
    {u"sob", u"😭"},
    {u"angry", u"😠"},
    {u"rage", u"😡"},
    {u"scream", u"😱"},
    {u"fearful", u"😨"},
    {u"cold_sweat", u"😰"},
    {u"flushed", u"😳"},
    {u"dizzy_face", u"😵"},
    {u"sleeping", u"😴"},
    {u"sleepy", u"😪"},
    {u"mask", u"😷"},
    {u"hugs", u"🤗"},
    {u"shushing_face", u"🤫"},
    {u"star_struck", u"🤩"},
    {u"partying_face", u"🥳"},
    {u"smiling_imp", u"😈"},
    {u"skull", u"💀"},
    {u"ghost", u"👻"},
    {u"alien", u"👽"},
    {u"robot", u"🤖"},
    {u"poop", u"💩"},
    {u"hankey", u"💩"},
    {u"see_no_evil", u"🙈"},
    {u"hear_no_evil", u"🙉"},
    {u"speak_no_evil", u"🙊"},
    {u"heart", u"❤️"},
    {u"orange_heart", u"🧡"},
    {u"yellow_heart", u"💛"},
    {u"green_heart", u"💚"},
    {u"blue_heart", u"💙"},
    {u"purple_heart", u"💜"},
    {u"black_heart", u"🖤"},
    {u"broken_heart", u"💔"},
    {u"sparkling_heart", u"💖"},
    {u"two_hearts", u"💕"},
    {u"100", u"💯"},
    {u"boom", u"💥"},
    {u"collision", u"💥"},
    {u"sparkles", u"✨"},
    {u"star", u"⭐"},
    {u"star2", u"🌟"},
    {u"dizzy", u"💫"},
    {u"zap", u"⚡"},
    {u"fire", u"🔥"},
    {u"tada", u"🎉"},
    {u"confetti_ball", u"🎊"},
    {u"balloon", u"🎈"},
    {u"gift", u"🎁"},
    {u"trophy", u"🏆"},
    {u"medal_sports", u"🏅"},
    {u"crown", u"👑"},
    {u"gem", u"💎"},
    {u"+1", u"👍"},
    {u"thumbsup", u"👍"},
    {u"-1", u"👎"},
    {u"thumbsdown", u"👎"},
    {u"ok_hand", u"👌"},
    {u"v", u"✌️"},
    {u"wave", u"👋"},
    {u"clap", u"👏"},
    {u"raised_hands", u"🙌"},
    {u"pray", u"🙏"},
    {u"handshake", u"🤝"},
    {u"muscle", u"💪"},
    {u"point_up", u"☝️"},
    {u"point_down", u"👇"},
    {u"point_left", u"👈"},
    {u"point_right", u"👉"},
    {u"fist", u"✊"},
    {u"raised_hand", u"✋"},
    {u"eyes", u"👀"},
    {u"bulb", u"💡"},
    {u"warning", u"⚠️"},
    {u"no_entry", u"⛔"},
    {u"no_entry_sign", u"🚫"},
    {u"x", u"❌"},
    {u"heavy_check_mark", u"✔️"},
    {u"white_check_mark", u"✅"},
    {u"ballot_box_with_check", u"☑️"},
    {u"question", u"❓"},
    {u"exclamation", u"❗"},
    {u"heavy_exclamation_mark", u"❗"},
    {u"information_source", u"ℹ️"},
    {u"new", u"🆕"},
    {u"free", u"🆓"},
    {u"sos", u"🆘"},
    {u"ok", u"🆗"},
    {u"cool", u"🆒"},
    {u"top", u"🔝"},
    {u"soon", u"🔜"},
    {u"arrow_up", u"⬆️"},
    {u"arrow_down", u"⬇️"},
    {u"arrow_left", u"⬅️"},
    {u"arrow_right", u"➡️"},
    {u"arrows_counterclockwise", u"🔄"},
    {u"red_circle", u"🔴"},
    {u"large_blue_circle", u"🔵"},
    {u"white_circle", u"⚪"},
    {u"black_circle", u"⚫"},
    {u"lock", u"🔒"},
    {u"unlock", u"🔓"},
    {u"key", u"🔑"},
    {u"bell", u"🔔"},
    {u"mag", u"🔍"},
    {u"link", u"🔗"},
    {u"paperclip", u"📎"},
    {u"pushpin", u"📌"},
    {u"memo", u"📝"},
    {u"pencil", u"📝"},
    {u"pencil2", u"✏️"},
    {u"book", u"📖"},
    {u"books", u"📚"},
    {u"bookmark", u"🔖"},
    {u"calendar", u"📆"},
    {u"date", u"📅"},
    {u"clipboard", u"📋"},
    {u"chart_with_upwards_trend", u"📈"},
    {u"chart_with_downwards_trend", u"📉"},
    {u"bar_chart", u"📊"},
    {u"package", u"📦"},
    {u"email", u"📧"},
    {u"envelope", u"✉️"},
    {u"inbox_tray", u"📥"},
    {u"outbox_tray", u"📤"},
    {u"phone", u"☎️"},
    {u"telephone", u"☎️"},
    {u"iphone", u"📱"},
    {u"computer", u"💻"},
    {u"keyboard", u"⌨️"},
    {u"printer", u"🖨️"},
    {u"camera", u"📷"},
    {u"movie_camera", u"🎥"},
    {u"tv", u"📺"},
    {u"battery", u"🔋"},
    {u"electric_plug", u"🔌"},
    {u"wrench", u"🔧"},
    {u"hammer", u"🔨"},
    {u"gear", u"⚙️"},
    {u"hourglass", u"⌛"},
    {u"watch", u"⌚"},
    {u"alarm_clock", u"⏰"},
    {u"moneybag", u"💰"},
    {u"dollar", u"💵"},
    {u"yen", u"💴"},
    {u"credit_card", u"💳"},
    {u"shopping_cart", u"🛒"},
    {u"shopping", u"🛍️"},
    {u"house", u"🏠"},
    {u"office", u"🏢"},
    {u"convenience_store", u"🏪"},
    {u"department_store", u"🏬"},
    {u"rocket", u"🚀"},
    {u"airplane", u"✈️"},
    {u"car", u"🚗"},
    {u"truck", u"🚚"},
    {u"bike", u"🚲"},
    {u"sunny", u"☀️"},
    {u"cloud", u"☁️"},
    {u"umbrella", u"☔"},
    {u"snowflake", u"❄️"},
    {u"rainbow", u"🌈"},
    {u"earth_asia", u"🌏"},
    {u"globe_with_meridians", u"🌐"},
    {u"seedling", u"🌱"},
    {u"four_leaf_clover", u"🍀"},
    {u"rose", u"🌹"},
    {u"cherry_blossom", u"🌸"},
    {u"apple", u"🍎"},
    {u"watermelon", u"🍉"},
    {u"strawberry", u"🍓"},
    {u"pizza", u"🍕"},
    {u"hamburger", u"🍔"},
    {u"rice", u"🍚"},
    {u"ramen", u"🍜"},
    {u"cake", u"🍰"},
    {u"birthday", u"🎂"},
    {u"coffee", u"☕"},
    {u"tea", u"🍵"},
    {u"beer", u"🍺"},
    {u"wine_glass", u"🍷"},
    {u"dog", u"🐶"},
    {u"cat", u"🐱"},
    {u"panda_face", u"🐼"},
    {u"pig", u"🐷"},
    {u"bug", u"🐛"},
    {u"bee", u"🐝"},
    {u"soccer", u"⚽"},
    {u"basketball", u"🏀"},
    {u"dart", u"🎯"},
    {u"game_die", u"🎲"},
    {u"musical_note", u"🎵"},
    {u"art", u"🎨"},
    {u"construction", u"🚧"},
    {u"checkered_flag", u"🏁"},
    {u"triangular_flag_on_post", u"🚩"},
    {u"cn", u"🇨🇳"},
};

// The function-local static is initialised once, on the first call, even when several threads
// arrive together.
const QHash<QString, QString>& emojiTable() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        // Names may share an emoji ("+1" and "thumbsup"), but a name must be listed once: insert
        // replaces the value of an existing key, so the later entry would win.
        for (const EmojiName& e : kEmojiNames)
            t.insert(QString::fromUtf16(e.name), QString::fromUtf16(e.emoji));
        return t;
    }();
    return table;
}

} // namespace

// The name is compared exactly: "fire" is found, "Fire" and ":fire:" are not.
std::optional<QString> markdownEmoji(const QString& name) {
    const auto& table = emojiTable();
    const auto it = table.constFind(name);
    if (it == table.constEnd()) return std::nullopt;
    return *it;
}

QString replaceMarkdownEmoji(const QString& text) {
    // A shortcode needs colons, so most plain text can leave before the regular expression runs.
    if (!text.contains(u':')) return text;
    // Capitals and spaces are not admitted, so ":Fire:" never matches. Digits are, for names such
    // as "100": "1:100:2" does get its emoji, while "12:30:45" stays because the table has no
    // "30".
    static const QRegularExpression shortcode(u":([a-z0-9_+-]+):"_s);
    QString out;
    // last is the end of the text already copied out, from is where the next search starts. They
    // differ after an unknown name, which the search has passed but which still has to be copied.
    qsizetype last = 0;
    qsizetype from = 0;
    // A name the table lacks leaves its closing colon free to open the next shortcode (":x:smile:").
    while (true) {
        const QRegularExpressionMatch m = shortcode.match(text, from);
        if (!m.hasMatch()) break;
        const std::optional<QString> emoji = markdownEmoji(m.captured(1));
        if (!emoji) {
            // In ":foo:smile:" the first match spans 0 to 5, so the search resumes at 4, on the
            // second colon, and finds ":smile:". A match is at least three characters long, so the
            // loop still moves forward.
            from = m.capturedEnd() - 1;
            continue;
        }
        // Unknown names passed over since the last hit are part of this stretch and go out as
        // typed.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += *emoji;
        last = from = m.capturedEnd();
    }
    // A replacement sets last to 3 or more, so 0 means nothing was replaced.
    if (last == 0) return text;
    out += QStringView(text).mid(last);
    return out;
}
