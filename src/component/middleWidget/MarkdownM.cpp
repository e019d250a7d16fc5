/*
 * Turns Markdown text into a column of widgets in two stages: parseMarkdown builds a tree of
 * MarkdownBlock, then mdBlockView and its helpers walk it. Footnote definitions are lifted out
 * first, because marks in the text are numbered by the gathered labels. md4c then drives
 * MarkdownBuilder through static callbacks, which keep a stack of open blocks and the inline
 * styles in force. The view passes a MarkdownViewContext down the recursion with the styles, the
 * link tap and whether the width is bounded. A tapped link ends in markdownLinkTap, which uses the
 * script handler or the replaceable routines of mdRoutinesSlot.
 */
#include "component/middleWidget/MarkdownM.h"

#include "component/middleWidget/MarkdownEmoji.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnAppLink.h"
#include "kit/material/ListTile.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/SelectableText.h"
#include "norm/TqNorm.h"
#include "platform/Opener.h"
#include "platform/Services.h"

#include <QtCore/QRegularExpression>

#include <cmath>

#include <md4c.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using MdKind = MarkdownBlock::Kind;

// Footnote definitions ("[^label]: text") are taken out before parsing and listed, numbered, at the end.
struct MdFootnotes {
    // The two lists run in parallel: texts[i] belongs to labels[i], and i + 1 is the number shown
    // for it.
    QStringList labels;
    QStringList texts;
};

// Returns the source without its definition lines and appends their labels and texts to notes, in
// source order. "[^a]: one" gives the label "a" and the text "one".
QString takeMdFootnotes(const QString& source, MdFootnotes& notes) {
    static const QRegularExpression definition(u"^ {0,3}\\[\\^([^\\]\\s]+)\\]:[ \\t]*(.*)$"_s);
    static const QRegularExpression fence(u"^ {0,3}(```|~~~)"_s);
    QStringList kept;
    bool inFence = false;
    for (const QString& line : source.split(u'\n')) {
        // Lines within a code fence are kept as they are, so a sample of footnote syntax in a code
        // block is still shown as code.
        if (fence.match(line).hasMatch()) inFence = !inFence;
        const QRegularExpressionMatch m = inFence ? QRegularExpressionMatch() : definition.match(line);
        // The first definition of a label wins. A repeated one stays in the body as ordinary text,
        // which keeps the labels unique for the lookup in numberFootnotes.
        if (m.hasMatch() && !notes.labels.contains(m.captured(1))) {
            notes.labels << m.captured(1);
            notes.texts << m.captured(2);
            continue;
        }
        kept << line;
    }
    return kept.join(u'\n');
}

// Turns one entity, with its "&" and ";", into its character. A named entity outside the short
// table comes back as typed.
QString decodeMdEntity(const QString& entity) {
    static const QHash<QString, QString> named{{u"&amp;"_s, u"&"_s},  {u"&lt;"_s, u"<"_s},
                                               {u"&gt;"_s, u">"_s},   {u"&quot;"_s, u"\""_s},
                                               {u"&apos;"_s, u"'"_s}, {u"&nbsp;"_s, QString(QChar(0xA0))},
                                               {u"&copy;"_s, u"©"_s}, {u"&reg;"_s, u"®"_s}};
    if (entity.startsWith(u"&#"_s) && entity.endsWith(u';')) {
        const bool hex = entity.size() > 3 && (entity[2] == u'x' || entity[2] == u'X');
        bool ok = false;
        // The length leaves out the prefix and the semicolon: "&#65;" has 5 characters, so 2 are
        // taken from index 2 ("65"); "&#x41;" has 6, so 2 are taken from index 3 ("41", read as
        // hex). Both give "A".
        const uint cp = entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
        // Zero, surrogates and values above the Unicode range are not valid characters; they end,
        // like unreadable digits, as the replacement character U+FFFD.
        if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            const char32_t c = cp;
            return QString::fromUcs4(&c, 1);
        }
        return QString(QChar(0xFFFD));
    }
    return named.value(entity, entity);
}

// Collects md4c's events into a block tree. Text gathers in pending_ until a block or span
// boundary, or a change between literal and plain text, makes flush() turn it into a run with the
// styles then in force. The builder holds pointers into its own root_, so it must not be copied or
// moved while parsing, and the notes must outlive it.
class MarkdownBuilder {
public:
    explicit MarkdownBuilder(const MdFootnotes& notes)
        : notes_(notes) {
        stack_.push_back(&root_);
    }

    // Moves the tree out, so it is the last call on a builder.
    MarkdownBlock take() {
        flush();
        return std::move(root_);
    }

    // The static callbacks fit md4c's C interface: self is the builder handed to md_parse as user
    // data. They return 0 because another value would stop the parse.
    static int enterBlock(MD_BLOCKTYPE type, void* detail, void* self) {
        static_cast<MarkdownBuilder*>(self)->enter(type, detail);
        return 0;
    }
    static int leaveBlock(MD_BLOCKTYPE type, void*, void* self) {
        auto* b = static_cast<MarkdownBuilder*>(self);
        // Flushing comes before the pop, so that the last text lands in the block that is closing
        // and not in its parent.
        b->flush();
        // The document, table head and table body push nothing in enter(), so they must pop
        // nothing here. The two lists have to stay in step, or later blocks would hang under the
        // wrong parent.
        if (type != MD_BLOCK_DOC && type != MD_BLOCK_THEAD && type != MD_BLOCK_TBODY && b->stack_.size() > 1)
            b->stack_.pop_back();
        return 0;
    }
    static int enterSpan(MD_SPANTYPE type, void* detail, void* self) {
        static_cast<MarkdownBuilder*>(self)->span(type, detail, true);
        return 0;
    }
    static int leaveSpan(MD_SPANTYPE type, void* detail, void* self) {
        static_cast<MarkdownBuilder*>(self)->span(type, detail, false);
        return 0;
    }
    static int text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self) {
        static_cast<MarkdownBuilder*>(self)->addText(type, QString::fromUtf8(text, qsizetype(size)));
        return 0;
    }

private:
    static QString attribute(const MD_ATTRIBUTE& a) {
        // An md4c attribute is not null-terminated, so its size has to be passed along.
        return a.text ? QString::fromUtf8(a.text, qsizetype(a.size)) : QString();
    }

    void enter(MD_BLOCKTYPE type, void* detail) {
        // Text waiting for the parent must go out before the child is added, or it would appear
        // after or inside the child.
        flush();
        MarkdownBlock block;
        switch (type) {
        case MD_BLOCK_DOC:
        case MD_BLOCK_THEAD:
        case MD_BLOCK_TBODY:
            // Without a block of their own for head and body, the rows become direct children of
            // the table, which is what mdTableView walks.
            return;
        case MD_BLOCK_QUOTE:
            block.kind = MdKind::quote;
            break;
        case MD_BLOCK_UL:
            block.kind = MdKind::bulletList;
            break;
        case MD_BLOCK_OL:
            block.kind = MdKind::orderedList;
            block.start = int(static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start);
            break;
        case MD_BLOCK_LI: {
            block.kind = MdKind::listItem;
            const auto* li = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
            // task stays unset for an ordinary item. For a task item it holds the state: "[ ]"
            // gives false, "[x]" gives true.
            if (li->is_task) block.task = li->task_mark != ' ';
            break;
        }
        case MD_BLOCK_HR:
            block.kind = MdKind::rule;
            break;
        case MD_BLOCK_H:
            block.kind = MdKind::heading;
            block.level = int(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
            break;
        case MD_BLOCK_CODE:
            block.kind = MdKind::code;
            break;
        case MD_BLOCK_HTML:
            block.kind = MdKind::html;
            break;
        case MD_BLOCK_P:
            block.kind = MdKind::paragraph;
            break;
        case MD_BLOCK_TABLE:
            block.kind = MdKind::table;
            break;
        case MD_BLOCK_TR:
            block.kind = MdKind::tableRow;
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            block.kind = MdKind::tableCell;
            block.header = type == MD_BLOCK_TH;
            // md4c uses the same detail struct for header and data cells. The number kept is its
            // MD_ALIGN value: 0 default, 1 left, 2 center, 3 right; mdTableCell relies on it.
            block.align = int(static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align);
            break;
        }
        MarkdownBlock* parent = stack_.back();
        parent->children.push_back(std::move(block));
        // The pointer leads into the parent's vector, which may move its elements when it grows.
        // That is harmless here because a sibling is added after the previous one was popped, so
        // the stack holds no pointer to an element that moves.
        stack_.push_back(&parent->children.back());
    }

    void span(MD_SPANTYPE type, void* detail, bool enter) {
        // The text so far belongs to the old styles, so it goes out before a counter changes.
        flush();
        // Styles are counted rather than switched, so that closing an inner span keeps the outer
        // one: in "**a __b__ c**" strong_ runs 1, 2, 1, 0 and "c" is still bold.
        const int step = enter ? 1 : -1;
        switch (type) {
        case MD_SPAN_EM:
            emphasis_ += step;
            break;
        case MD_SPAN_STRONG:
            strong_ += step;
            break;
        case MD_SPAN_DEL:
            strike_ += step;
            break;
        case MD_SPAN_U:
            underline_ += step;
            break;
        case MD_SPAN_CODE:
            code_ += step;
            break;
        // The image's address is not read. Its alternative text arrives as normal text and is
        // merely marked as belonging to an image.
        case MD_SPAN_IMG:
            image_ += step;
            break;
        case MD_SPAN_A: {
            if (!enter) {
                // The flush above has already added the last piece of text to this link; the runs
                // keep it alive through their own shared pointers.
                link_.reset();
                break;
            }
            const auto* a = static_cast<MD_SPAN_A_DETAIL*>(detail);
            // One link object is shared by the runs inside it. Its text grows with each flush, so
            // for "[a **b** c](...)" the three runs end up with a link whose text is "a b c".
            link_ = std::make_shared<MarkdownLink>();
            QString href = attribute(a->href);
            // Automatic links of bare "www." addresses and e-mail addresses get their scheme.
            if (!href.isEmpty() && !href.contains(u':')) {
                // The test looks at the address alone, so a written link to such an address gets a
                // scheme too. An address with neither form, such as a relative path, is left as it
                // is.
                if (href.startsWith(u"www."_s))
                    href.prepend(u"http://"_s);
                else if (href.contains(u'@') && !href.contains(u'/'))
                    href.prepend(u"mailto:"_s);
            }
            link_->destination = href;
            if (a->title.text && a->title.size > 0) link_->title = attribute(a->title);
            break;
        }
        default:
            break;
        }
    }

    void addText(MD_TEXTTYPE type, QString text) {
        switch (type) {
        case MD_TEXT_NULLCHAR:
            text = QString(QChar(0xFFFD));
            break;
        case MD_TEXT_BR:
            text = u"\n"_s;
            break;
        case MD_TEXT_SOFTBR:
            // A single line break inside a paragraph reads as a space (in code it stays a line break).
            text = code_ ? u"\n"_s : u" "_s;
            break;
        case MD_TEXT_ENTITY:
            text = decodeMdEntity(text);
            break;
        default:
            break;
        }
        const MdKind kind = stack_.back()->kind;
        // Literal text is code or raw HTML, where shortcodes and footnote marks must stay as
        // typed. The flush on a change keeps the two sorts out of one run.
        const bool literal =
            type == MD_TEXT_CODE || type == MD_TEXT_HTML || kind == MdKind::code || kind == MdKind::html;
        if (literal != pendingLiteral_) flush();
        pendingLiteral_ = literal;
        pending_ += text;
    }

    // Consecutive plain text goes out as one run, so that shortcodes and footnote marks split by the parser
    // are still seen whole.
    void flush() {
        if (pending_.isEmpty()) return;
        QString text = std::exchange(pending_, QString());
        // code_ is tested as well because a soft break inside a code span is not marked literal by
        // addText.
        if (!pendingLiteral_ && !code_) {
            text = replaceMarkdownEmoji(text);
            // Replaces footnote marks after the emoji step, and just when the source defined
            // footnotes; otherwise "[^a]" stays plain text.
            if (!notes_.labels.isEmpty()) text = numberFootnotes(text);
        }
        MarkdownInline run{.text = text,
                           .strong = strong_ > 0,
                           .emphasis = emphasis_ > 0,
                           .strikethrough = strike_ > 0,
                           .underline = underline_ > 0,
                           .code = code_ > 0,
                           .image = image_ > 0,
                           .link = link_};
        // The link gets the text after replacement, so a script handler receives what the reader
        // sees.
        if (link_) link_->text += text;
        inlineTarget().inlines.push_back(std::move(run));
    }

    // Numbers follow the order of the definitions, not that of the marks. With the labels a and b,
    // "x[^b]y" becomes "x[2]y".
    QString numberFootnotes(const QString& text) const {
        static const QRegularExpression reference(u"\\[\\^([^\\]\\s]+)\\]"_s);
        QString out = text;
        for (qsizetype at = 0;;) {
            const QRegularExpressionMatch m = reference.match(out, at);
            if (!m.hasMatch()) break;
            const qsizetype n = notes_.labels.indexOf(m.captured(1));
            // A label without a definition stays as typed, and the search goes on behind it;
            // without this step the loop would find it again forever.
            if (n < 0) {
                at = m.capturedEnd();
                continue;
            }
            const QString mark = u"["_s + QString::number(n + 1) + u"]"_s;
            out.replace(m.capturedStart(), m.capturedLength(), mark);
            // The text has changed length, so the next search starts at the end of the new mark:
            // in the example above at 1 + 3 = 4.
            at = m.capturedStart() + mark.size();
        }
        return out;
    }

    // Text of a tight list item (or of a quote) goes into a paragraph of its own.
    MarkdownBlock& inlineTarget() {
        MarkdownBlock& top = *stack_.back();
        switch (top.kind) {
        case MdKind::paragraph:
        case MdKind::heading:
        case MdKind::code:
        case MdKind::html:
        case MdKind::tableCell:
            return top;
        default:
            break;
        }
        // The runs of one tight item share a paragraph: "a *b* c" flushes three times, and the
        // second and third run find the paragraph the first one opened. After a nested list the
        // last child is no paragraph, so further text opens a new one below the list.
        if (top.children.empty() || top.children.back().kind != MdKind::paragraph || !openImplicit_ ||
            openImplicitOwner_ != &top) {
            top.children.push_back({.kind = MdKind::paragraph});
            openImplicit_ = true;
            openImplicitOwner_ = &top;
        }
        return top.children.back();
    }

    // This is a reference: the labels are read during flush(), not copied.
    const MdFootnotes& notes_;
    MarkdownBlock root_{};
    // The open blocks from the root inwards. The root stays at the bottom, so back() is valid
    // throughout.
    std::vector<MarkdownBlock*> stack_;
    QString pending_;
    bool pendingLiteral_ = false;
    int emphasis_ = 0;
    int strong_ = 0;
    int strike_ = 0;
    int underline_ = 0;
    int code_ = 0;
    int image_ = 0;
    std::shared_ptr<MarkdownLink> link_{};
    bool openImplicit_ = false;
    const MarkdownBlock* openImplicitOwner_ = nullptr;
};

// Parses the body and, separately, each footnote's text. The notes are read for numbering and not
// changed.
MarkdownBlock parseMdBlocks(const QString& source, const MdFootnotes& notes) {
    MarkdownBuilder builder(notes);
    MD_PARSER parser{};
    parser.abi_version = 0;
    // The GitHub dialect adds tables, task lists, strikethrough and automatic links to plain
    // CommonMark.
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = &MarkdownBuilder::enterBlock;
    parser.leave_block = &MarkdownBuilder::leaveBlock;
    parser.enter_span = &MarkdownBuilder::enterSpan;
    parser.leave_span = &MarkdownBuilder::leaveSpan;
    parser.text = &MarkdownBuilder::text;
    // md4c reads bytes, and the size is counted in bytes too. The array is a named local because
    // the parser works on its memory during the call.
    const QByteArray utf8 = source.toUtf8();
    md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &builder);
    return builder.take();
}

// ---- the view -----------------------------------------------------------------------------------------------

constexpr char32_t kMdCheckBoxGlyph = 0xE834;
constexpr char32_t kMdCheckBoxBlankGlyph = 0xE835;
const kit::Color kMdLinkColor(0xFF2196F3);
const kit::Color kMdCodeBackground(0xFFEEEEEE);
const kit::Color kMdQuoteBackground(0xFFBBDEFB);
const kit::Color kMdRuleColor(0xFFBDBDBD);
constexpr double kMdBlockSpacing = 8;

using MdLinkTap = std::function<void(const MarkdownLink&)>;

struct MdStyles {
    kit::TextStyle body;
    kit::TextStyle headings[6];
    kit::TextStyle code;
};

// Derives the styles from the current theme, so headings and code follow a change of theme on the
// next build.
MdStyles mdStylesOf(kit::BuildContext& context) {
    const kit::TextTheme& t = kit::Theme::of(context).textTheme;
    MdStyles s{.body = t.bodyMedium, .headings = {}, .code = {}};
    s.headings[0] = t.headlineSmall;
    s.headings[1] = t.titleLarge;
    s.headings[2] = t.titleMedium;
    s.headings[3] = t.bodyLarge;
    s.headings[4] = t.bodyLarge;
    s.headings[5] = t.titleSmall;
    // A weight set by the theme is kept; the semi-bold weight fills in where there is none.
    for (kit::TextStyle& h : s.headings)
        if (!h.fontWeight) h.fontWeight = kit::FontWeight::w600();
    s.code = t.bodyMedium;
    s.code.fontFamily = u"monospace"_s;
    // Code is a little smaller than the body: a body size of 14 gives 11.9.
    s.code.fontSize = t.bodyMedium.effectiveFontSize() * 0.85;
    return s;
}

// What every block view needs: the styles, the link tap, and whether the width is bounded (inside a row it is
// not: there no block may stretch or flex).
struct MarkdownViewContext {
    MdStyles styles;
    MdLinkTap tap;
    bool bounded = true;
};

// Makes one child span per run. A run's style holds just what differs from the block's style,
// which mdTextBlock sets on the widget.
kit::InlineSpan mdSpanOf(const std::vector<MarkdownInline>& runs, const MdStyles& styles, const MdLinkTap& tap) {
    kit::TextSpan root;
    for (const MarkdownInline& run : runs) {
        kit::TextStyle style;
        if (run.strong) style.fontWeight = kit::FontWeight::bold();
        if (run.emphasis || run.image) style.fontStyle = kit::FontStyle::italic;
        std::vector<kit::TextDecoration> lines;
        if (run.strikethrough) lines.push_back(kit::TextDecoration::lineThrough());
        if (run.underline) lines.push_back(kit::TextDecoration::underline());
        if (!lines.empty()) {
            // A style has a single decoration field, so the line kinds are joined as bits; setting
            // them one after the other would lose the first.
            int mask = 0;
            for (auto l : lines)
                mask |= l.mask;
            style.decoration = kit::TextDecoration{mask};
        }
        if (run.code) {
            style.fontFamily = styles.code.fontFamily;
            style.fontSize = styles.code.fontSize;
            style.backgroundColor = kMdCodeBackground;
        }
        kit::TextSpan span{.text = run.text, .style = style};
        if (run.link) {
            span.style->color = kMdLinkColor;
            // The closure holds copies of the tap and of the shared link, so a tap still works
            // after the run it came from is gone. Without a tap the link keeps its look but does
            // nothing.
            if (tap) span.onTap = [tap, link = run.link] { tap(*link); };
            span.mouseCursor = kit::MouseCursor::system(Qt::PointingHandCursor);
        }
        root.children.push_back(std::move(span));
    }
    return root;
}

kit::WidgetRef mdTextBlock(const std::vector<MarkdownInline>& runs, const kit::TextStyle& style,
                           const MarkdownViewContext& v, kit::TextAlign align = kit::TextAlign::start) {
    return kit::make<kit::SelectableText>(
        {.textSpan = mdSpanOf(runs, v.styles, v.tap), .style = style, .textAlign = align});
}

// Declared ahead because the views are mutually recursive: a quote or list item holds blocks,
// which may again be quotes or lists.
kit::WidgetRef mdBlockView(const MarkdownBlock& block, const MarkdownViewContext& v);

// Gaps go between blocks and not around them: three blocks give five widgets.
kit::WidgetList mdBlockViews(const std::vector<MarkdownBlock>& blocks, const MarkdownViewContext& v) {
    kit::WidgetList out;
    for (const MarkdownBlock& b : blocks) {
        if (!out.empty()) out.push_back(kit::make<kit::SizedBox>({.height = kMdBlockSpacing}));
        out.push_back(mdBlockView(b, v));
    }
    return out;
}

kit::WidgetRef mdColumn(kit::WidgetList children) {
    return kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                   .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                   .children = std::move(children)});
}

kit::WidgetRef mdListView(const MarkdownBlock& list, const MarkdownViewContext& v) {
    const MdStyles& styles = v.styles;
    kit::WidgetList items;
    // Numbering starts where the source did: a list that begins with "3." shows "3.", "4." and so
    // on.
    int number = list.start;
    for (const MarkdownBlock& item : list.children) {
        kit::WidgetRef marker;
        // This asks whether the item is a task at all; *item.task below is its checked state.
        if (item.task) {
            // A line of the body's text holding the box in its middle: its baseline is the text's, so the box stands
            // centred on the item's first line (an icon's own baseline is its bottom, which would lift it).
            const kit::WidgetRef box = kit::make<kit::Icon>(
                {.icon = kit::IconData::material(*item.task ? kMdCheckBoxGlyph : kMdCheckBoxBlankGlyph),
                 .size = styles.body.effectiveFontSize() + 4,
                 .color = *item.task ? kMdLinkColor : kit::Color(0xFF757575)});
            marker = kit::make<kit::Text>(
                {.textSpan = kit::TextSpan{.children = {kit::WidgetSpan{.alignment = kit::PlaceholderAlignment::middle,
                                                                        .child = box}}},
                 .style = styles.body});
        } else {
            const QString text =
                list.kind == MdKind::orderedList ? QString::number(number) + u"."_s : QString(QChar(0x2022));
            marker = kit::make<kit::Text>({.data = text, .style = styles.body});
        }
        // Task items count too, though they show a box, so a numbered item after one keeps its
        // place in the sequence.
        ++number;
        // The marker sits on the first line's baseline.
        kit::WidgetRef body = mdColumn(mdBlockViews(item.children, v));
        // Lets the body wrap within the width left beside the 24-wide marker.
        if (v.bounded) body = kit::make<kit::Flexible>({.child = std::move(body)});
        items.push_back(kit::make<kit::Row>(
            {.mainAxisSize = kit::MainAxisSize::min,
             .crossAxisAlignment = kit::CrossAxisAlignment::baseline,
             .textBaseline = kit::TextBaseline::alphabetic,
             .children = {kit::make<kit::SizedBox>({.width = 24, .child = marker}), std::move(body)}}));
    }
    kit::WidgetList spaced;
    for (auto& w : items) {
        if (!spaced.empty()) spaced.push_back(kit::make<kit::SizedBox>({.height = 4}));
        spaced.push_back(std::move(w));
    }
    return mdColumn(std::move(spaced));
}

kit::WidgetRef mdTableCell(const MarkdownBlock& cell, const MarkdownViewContext& v) {
    kit::TextStyle style = v.styles.body;
    if (cell.header) style.fontWeight = kit::FontWeight::bold();
    const kit::TextAlign align = cell.align == 2   ? kit::TextAlign::center
                                 : cell.align == 3 ? kit::TextAlign::right
                                                   : kit::TextAlign::left;
    return kit::make<kit::Container>(
        {.padding = kit::EdgeInsets::symmetric(6, 4),
         .decoration = kit::BoxDecoration{.border = kit::Border::fromBorderSide({kMdRuleColor, 1})},
         .child = mdTextBlock(cell.inlines, style, v, align)});
}

// A bounded table shares its width among equal columns and wraps their text; an unbounded one gives each mdColumn
// the width of its widest cell.
kit::WidgetRef mdTableView(const MarkdownBlock& table, const MarkdownViewContext& v) {
    if (!v.bounded) {
        // Rows may differ in length, so the longest one sets the number of columns. With rows of 3
        // and 2 cells, the shorter row gets an empty bordered cell in the third column, which
        // keeps the cells below it on their rows.
        std::size_t columns = 0;
        for (const MarkdownBlock& row : table.children)
            columns = std::max(columns, row.children.size());
        kit::WidgetList byColumn;
        for (std::size_t c = 0; c < columns; ++c) {
            kit::WidgetList cells;
            for (const MarkdownBlock& row : table.children)
                cells.push_back(c < row.children.size() ? mdTableCell(row.children[c], v)
                                                        : mdTableCell(MarkdownBlock{.kind = MdKind::tableCell}, v));
            // IntrinsicWidth takes the width of the widest cell, and stretch then draws the other
            // cells' borders to that same width.
            byColumn.push_back(kit::make<kit::IntrinsicWidth>(
                {.child = kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                                  .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                                  .children = std::move(cells)})}));
        }
        return kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min,
                                    .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                    .children = std::move(byColumn)});
    }
    kit::WidgetList rows;
    for (const MarkdownBlock& row : table.children) {
        kit::WidgetList cells;
        for (const MarkdownBlock& cell : row.children)
            cells.push_back(kit::make<kit::Expanded>({.child = mdTableCell(cell, v)}));
        // The cells stretch to the row's height, which has to be known first: IntrinsicHeight
        // takes it from the tallest cell, so the borders meet even where one cell wraps to more
        // lines.
        rows.push_back(kit::make<kit::IntrinsicHeight>(
            {.child = kit::make<kit::Row>(
                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch, .children = std::move(cells)})}));
    }
    return kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                   .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                   .children = std::move(rows)});
}

// Chooses the widget for one block. Blocks with inline runs become text, and containers go back
// through mdBlockViews with the same context. Raw HTML is shown as its source text in the body
// style.
kit::WidgetRef mdBlockView(const MarkdownBlock& block, const MarkdownViewContext& v) {
    const MdStyles& styles = v.styles;
    switch (block.kind) {
    case MdKind::paragraph:
    case MdKind::html:
        return mdTextBlock(block.inlines, styles.body, v);
    case MdKind::heading:
        // The level becomes an index into six styles; clamping keeps it within 0 to 5 even for a
        // level outside 1 to 6.
        return mdTextBlock(block.inlines, styles.headings[std::clamp(block.level, 1, 6) - 1], v);
    case MdKind::code: {
        // The block is const and shared between layouts, so the line break is cut from a copy.
        // "a\nb\n" is shown as the two lines "a" and "b".
        std::vector<MarkdownInline> runs = block.inlines;
        // The fence's last line break is no line of its own.
        if (!runs.empty() && runs.back().text.endsWith(u'\n')) runs.back().text.chop(1);
        return kit::make<kit::Container>(
            {.padding = kit::EdgeInsets::all(8),
             .decoration =
                 kit::BoxDecoration{.color = kMdCodeBackground, .borderRadius = kit::BorderRadius::circular(2)},
             .child = mdTextBlock(runs, styles.code, v)});
    }
    case MdKind::quote:
        return kit::make<kit::Container>(
            {.padding = kit::EdgeInsets::all(8),
             .decoration =
                 kit::BoxDecoration{.color = kMdQuoteBackground, .borderRadius = kit::BorderRadius::circular(2)},
             .child = mdColumn(mdBlockViews(block.children, v))});
    case MdKind::bulletList:
    case MdKind::orderedList:
        return mdListView(block, v);
    case MdKind::rule:
        return kit::make<kit::Divider>({.height = 8, .thickness = 1, .color = kMdRuleColor});
    case MdKind::table:
        return mdTableView(block, v);
    case MdKind::footnotes: {
        kit::WidgetList parts{kit::make<kit::Divider>({.height = 8, .thickness = 1, .color = kMdRuleColor})};
        // front() needs a child: parseMarkdown gives a footnotes block its ordered list before
        // adding it to the document.
        parts.push_back(mdListView(block.children.front(), v));
        return mdColumn(std::move(parts));
    }
    case MdKind::listItem:
    case MdKind::tableRow:
    case MdKind::tableCell:
    case MdKind::document:
        break;
    }
    return mdColumn(mdBlockViews(block.children, v));
}

// Holds the routines in one place for reading and replacing. The defaults are set on first use;
// their lambdas capture nothing and take arguments by value, so a suspended coroutine does not
// depend on the stored function object.
MarkdownLinkRoutines& mdRoutinesSlot() {
    static MarkdownLinkRoutines routines{
        // As scripts push a varn link: above the pages, on the window's root navigator.
        .pagePush = [](std::shared_ptr<AppT> app, QString link) -> QCoro::Task<void> {
            // The app, its navigator key or the key's context may be missing, for instance when
            // nothing is mounted yet. The push then ends quietly.
            kit::BuildContext* context = app && app->navigatorKey ? app->navigatorKey->currentContext() : nullptr;
            kit::NavigatorState* navigator = context ? kit::Navigator::maybeOf(*context, true) : nullptr;
            if (!navigator) co_return;
            VarnAppBuildOptions options;
            options.loadFailAllowBack = true;
            auto route =
                CustomMaterialPageRoute([link, options](kit::BuildContext&) { return varnAppBuild(link, options); });
            co_await navigator->push(route);
        },
        .openUrl = [](QString url) -> QCoro::Task<void> {
            auto opener = platform::services().opener;
            // A platform without an opener is treated as a failed open, so both cases are logged
            // in the same way and neither reaches the caller.
            const platform::Status status = opener ? opener->openUrl(url) : platform::Status::failure(u"no opener"_s);
            if (!status.ok) TqNorm::printLog(base::Value(u"openUrl: "_s + status.message));
            co_return;
        }};
    return routines;
}

} // namespace

// For "Hi[^b]" followed by "[^a]: one" and "[^b]: two", the result is a paragraph "Hi[2]" and a
// footnotes block listing "one" and "two". A definition is listed even when no mark refers to it.
MarkdownBlock parseMarkdown(const QString& source) {
    MdFootnotes notes;
    const QString body = takeMdFootnotes(source, notes);
    MarkdownBlock doc = parseMdBlocks(body, notes);
    // Without footnotes the tree ends here, so no divider is drawn below the text.
    if (notes.labels.isEmpty()) return doc;
    MarkdownBlock list{.kind = MdKind::orderedList};
    for (const QString& text : notes.texts) {
        MarkdownBlock item{.kind = MdKind::listItem};
        // Each text is parsed as Markdown with the same notes, so a footnote may hold links or
        // emphasis and refer to another footnote. The items follow the order of the labels, which
        // the marks are numbered by.
        item.children = parseMdBlocks(text, notes).children;
        list.children.push_back(std::move(item));
    }
    MarkdownBlock footnotes{.kind = MdKind::footnotes};
    footnotes.children.push_back(std::move(list));
    doc.children.push_back(std::move(footnotes));
    return doc;
}

// Replaces both routines together. One left empty switches its kind of link off, since
// markdownLinkTap tests them before calling.
void setMarkdownLinkRoutines(MarkdownLinkRoutines routines) {
    mdRoutinesSlot() = std::move(routines);
}

const MarkdownLinkRoutines& markdownLinkRoutines() {
    return mdRoutinesSlot();
}

// Handles one tap. The parameters are values because the coroutine may be suspended after the
// caller's objects are gone, and the owner is weak so that a pending tap does not keep the
// component alive before it is needed.
QCoro::Task<void> markdownLinkTap(base::Ref<ScriptFunction> handler, std::weak_ptr<Component> owner,
                                  MarkdownLink link) {
    // A script handler takes over completely: it gets the text, destination and title, with an
    // empty value for a missing one, and no default action follows.
    if (handler) {
        const base::Value args[] = {base::Value(link.text),
                                    link.destination ? base::Value(*link.destination) : base::Value(),
                                    link.title ? base::Value(*link.title) : base::Value()};
        std::shared_ptr<Component> bound;
        const ScriptArgs given = scriptArgs(args);
        co_await handler->invoke(given, bound);
        co_return;
    }
    if (!link.destination) co_return;
    // A copy, so that replacing the routines while this coroutine waits does not pull the running
    // one away.
    const MarkdownLinkRoutines routines = markdownLinkRoutines();
    if (VarnAppLink::parse(*link.destination)) {
        // The owner may have gone since the tap was set up, or the lookup may yield a page and not
        // an app. In both cases app is null and nothing opens.
        auto self = owner.lock();
        Component* appOrPage = self ? componentGetAppOrPage(self.get()) : nullptr;
        auto* app = dynamic_cast<AppT*>(appOrPage);
        if (app && routines.pagePush) {
            // The shared pointer keeps the app alive while the page is being pushed.
            const auto shown = std::static_pointer_cast<AppT>(app->shared_from_this());
            co_await routines.pagePush(shown, *link.destination);
        }
        // A link of this kind ends here even without an app; it is not passed on to the system's
        // opener.
        co_return;
    }
    if (routines.openUrl) co_await routines.openUrl(*link.destination);
}

kit::WidgetRef MarkdownM::build(kit::BuildContext& context) const {
    // Parsing happens once per build, and the shared tree then serves later layouts. Missing data
    // counts as an empty string, which gives an empty column.
    auto doc = std::make_shared<const MarkdownBlock>(parseMarkdown(props.data.value_or(QString())));
    MarkdownViewContext view{.styles = mdStylesOf(context),
                             .tap = [handler = props.onTapLink, owner = props.owner](const MarkdownLink& link) {
                                 // The tap callback cannot wait, so the coroutine is started on
                                 // its own; it receives its own copy of the link.
                                 TqNorm::spawn(markdownLinkTap(handler, owner, link));
                             }};
    // The builder runs during layout, after build() has returned, so it holds the tree by shared
    // pointer and the context by value.
    return kit::make<kit::LayoutBuilder>(
        {.builder = [doc, view](kit::BuildContext&, const kit::BoxConstraints& constraints) {
            MarkdownViewContext v = view;
            // An infinite maximum, as inside a row, marks the width as unbounded; lists then leave
            // out Flexible and tables size their columns by content.
            v.bounded = std::isfinite(constraints.maxWidth);
            return mdColumn(mdBlockViews(doc->children, v));
        }});
}
