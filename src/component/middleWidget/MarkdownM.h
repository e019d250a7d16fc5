#pragma once
// The Markdown view: GitHub-flavoured Markdown with emoji shortcodes, parsed by md4c and laid out as selectable
// text blocks at the height of their content. Link taps go to the bound script function, else to a varn
// application page or the system's browser.
#include "engine/RunTimeLib.h"
#include "kit/widgets/Framework.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class AppT;
class Component;

struct MarkdownLink {
    QString text{};
    std::optional<QString> destination{};
    std::optional<QString> title{};
};

// One run of inline text with its marks.
struct MarkdownInline {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool strikethrough = false;
    bool underline = false;
    bool code = false;
    bool image = false; // the alternative text of an image, which is not fetched
    std::shared_ptr<MarkdownLink> link{};
};

struct MarkdownBlock {
    enum class Kind {
        document,
        paragraph,
        heading,
        code,
        html,
        quote,
        bulletList,
        orderedList,
        listItem,
        rule,
        table,
        tableRow,
        tableCell,
        footnotes,
    };
    Kind kind = Kind::document;
    int level = 0;              // heading level
    int start = 1;              // first number of an ordered list
    std::optional<bool> task{}; // a list item with a check box: ticked or not
    bool header = false;        // a table's head cell
    int align = 0;              // table cell: 0 default, 1 left, 2 centre, 3 right
    std::vector<MarkdownInline> inlines{};
    std::vector<MarkdownBlock> children{};
};

// The block tree of `source` (GitHub-flavoured: tables, task lists, strikethrough, automatic links, footnote
// definitions), with emoji shortcodes replaced in plain text. Raw HTML stays text.
MarkdownBlock parseMarkdown(const QString& source);

// The routines that a link without a handler goes to; tests install their own.
struct MarkdownLinkRoutines {
    // Opens a varn application link on a new page of the application's navigator, until that page closes.
    std::function<QCoro::Task<void>(std::shared_ptr<AppT> app, QString link)> pagePush;
    // Hands the address to the system (web, mail and phone addresses only).
    std::function<QCoro::Task<void>(QString url)> openUrl;
};
void setMarkdownLinkRoutines(MarkdownLinkRoutines routines);
const MarkdownLinkRoutines& markdownLinkRoutines();

// A tap on a link: the handler when one is bound (awaited), else the link is followed.
QCoro::Task<void> markdownLinkTap(base::Ref<ScriptFunction> handler, std::weak_ptr<Component> owner, MarkdownLink link);

struct MarkdownMProps {
    kit::KeyRef key{};
    std::optional<QString> data{};
    base::Ref<ScriptFunction> onTapLink{};
    std::weak_ptr<Component> owner{};
};
class MarkdownM : public kit::PropsWidget<kit::StatelessWidget, MarkdownMProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
