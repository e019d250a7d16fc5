/*
 * A drop-down button whose pop-up list can be searched by text or pinyin. The state keeps the
 * current choice and, while a pop-up is open, its close function; a tap on the button opens or
 * closes depending on the latter. showWindows() prepares fresh scroll and search controllers, then
 * popup() and content() build the list from shownItems(). Typing sets filtered_ through the
 * pop-up's own rebuild function, and choosing a row updates the button, tells the owner and closes
 * the pop-up. Callbacks handed to the toast service check a shared flag, because they can run
 * after this state is disposed.
 */
#include "norm/MenuList.h"

#include "norm/Pinyin.h"

#include "base/TextForm.h"
#include "kit/focus/Focus.h"
#include "kit/material/Buttons.h"
#include "kit/material/InkWell.h"
#include "kit/material/Material.h"
#include "kit/material/TextField.h"
#include "kit/popup/ToastService.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollView.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr char32_t kMenuArrowDropDown = 0xe5c5;
constexpr char32_t kMenuClear = 0xe14c;
constexpr Color kMenuGround{0xFFF2F2F2};

class MenuListState : public StateOf<MenuList> {
public:
    // The widget's value is only the starting choice; afterwards current_ changes through choose()
    // alone.
    void initState() override { current_ = widget().props.value; }
    // The flag is lowered before closing, so a builder or onClose call set off by the closing
    // already sees the state as gone.
    void dispose() override {
        *alive_ = false;
        if (close_) close_();
    }

    // A null choice shows the hint, otherwise the caller's builder draws the chosen item. The tap
    // handler reads close_ at the time of the tap, not of the build.
    WidgetRef build(BuildContext&) override {
        return make<Container>(
            {.decoration =
                 BoxDecoration{.border = Border::all(Colors::grey, 0.5), .borderRadius = BorderRadius::circular(10)},
             .child = make<InkWell>(
                 {.borderRadius = BorderRadius::circular(10),
                  .onTap = [this] { close_ ? close_() : showWindows(); },
                  .child = make<Padding>(
                      {.padding = EdgeInsets::all(3),
                       .child = make<Row>(
                           {.mainAxisSize = MainAxisSize::min,
                            .children = {current_.isNull() ? make<Text>({.data = widget().props.hint})
                                                           : widget().props.builder(context(), current_),
                                         make<Icon>({.icon = IconData::material(kMenuArrowDropDown)})}})})})});
    }

private:
    const std::vector<base::Value>& shownItems() const { return filtered_ ? *filtered_ : widget().props.items; }

    // Each opening starts unfiltered, with an empty search field and the current choice scrolled
    // to.
    void showWindows() {
        if (close_) close_();
        filtered_.reset();
        const auto& items = widget().props.items;
        std::size_t row = 0;
        // The first equal item counts when there are duplicates; with no match the list starts at
        // row 0.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == current_) {
                row = i;
                break;
            }
        // Relies on every row having the fixed height itemExtent: row 3 at a height of 40 starts
        // at offset 120.
        scroll_ = std::make_shared<ScrollController>(double(row) * widget().props.itemExtent);
        search_ = std::make_shared<TextEditingController>();

        // The button's rectangle in global coordinates, to which the pop-up is attached; it stays
        // empty when no render box is found.
        Rect target{};
        if (auto* box = dynamic_cast<RenderBox*>(context().findRenderObject()))
            target = Rect::fromOffsetSize(box->localToGlobal({0, 0}), box->size());
        std::weak_ptr<bool> alive = alive_;
        // Numbers the openings. If pop-up 1 finishes closing after pop-up 2 has opened, its 1 no
        // longer equals shown_ and the close function of pop-up 2 is kept.
        const int shown = ++shown_;
        close_ = ToastService::instance().showAttached({.attachedBuilder =
                                                            [this, alive](const CloseFunc&) {
                                                                auto a = alive.lock();
                                                                // After disposal an empty box is built, since
                                                                // popup() would read the widget of a state that is
                                                                // gone.
                                                                return a && *a ? popup() : SizedBox::shrink();
                                                            },
                                                        .target = target,
                                                        .preferDirection = PreferDirection::bottomRight,
                                                        .takeFocus = true,
                                                        .onClose =
                                                            [this, alive, shown] {
                                                                // A pop-up closes after its animation; a newer one may
                                                                // be open by then.
                                                                if (auto a = alive.lock(); a && *a && shown == shown_)
                                                                    close_ = {};
                                                            }});
    }

    // StatefulBuilder gives the content a rebuild function of its own, so a search redraws the
    // list without a setState on the button.
    WidgetRef popup() {
        const auto& p = widget().props;
        return make<Material>(
            {.type = MaterialType::transparency,
             .child = make<Container>(
                 {.width = p.width,
                  .height = p.height,
                  .decoration = BoxDecoration{.border = Border::all(Colors::black, 0.5),
                                              .borderRadius = BorderRadius::circular(10)},
                  .child = make<ClipRRect>(
                      {.borderRadius = BorderRadius::circular(10),
                       .child = make<StatefulBuilder>({.builder = [this](BuildContext&, const StateSetter& rebuild) {
                           return content(rebuild);
                       }})})})});
    }

    WidgetRef content(const StateSetter& rebuild) {
        const auto& p = widget().props;
        WidgetList parts;
        if (p.enableFind) {
            // Resets the filter as well as the field, so the full list is back in the same
            // rebuild.
            auto clear = [this, rebuild] {
                search_->clear();
                rebuild([this] { filtered_.reset(); });
            };
            parts.push_back(make<Padding>(
                {.padding = EdgeInsets::symmetric(3, 0),
                 .child = make<SizedBox>(
                     {.height = 30,
                      .child = make<TextField>(
                          {.controller = search_,
                           .decoration = {.hintText = u"搜索..."_s,
                                          .suffixIcon = make<IconButton>(
                                              {.padding = EdgeInsets::all(0),
                                               .splashRadius = 15,
                                               .onPressed = clear,
                                               .icon = make<Icon>({.icon = IconData::material(kMenuClear)})}),
                                          .isDense = true},
                           .editable = {.focusNode = focusNode_,
                                        .autofocus = true,
                                        .onChanged = [this, rebuild](const QString& text) {
                                            rebuild([this, text] { filter(text); });
                                        }}})})}));
        }
        // A copy, captured by the row builder too, so that indices up to itemCount stay valid even
        // if filtered_ is replaced before a row is built.
        const std::vector<base::Value> items = shownItems();
        parts.push_back(make<Expanded>(
            {.child = make<ColoredBox>(
                 {.color = kMenuGround,
                  .child = make<ListView>({.scroll = {.controller = scroll_},
                                           .padding = EdgeInsets{},
                                           .itemExtent = p.itemExtent,
                                           .itemCount = int(items.size()),
                                           .itemBuilder = [this, items](BuildContext& context, int index) {
                                               const base::Value& item = items[std::size_t(index)];
                                               // Rows are marked by equality, so all duplicates of
                                               // the current choice are grey.
                                               return make<ColoredBox>(
                                                   {.color = item == current_ ? Colors::grey : Colors::transparent,
                                                    .child = make<InkWell>(
                                                        {.onTap = [this, item] { choose(item); },
                                                         .child = make<Center>(
                                                             {.child = widget().props.builder(context, item)})})});
                                           }})})}));
        return make<ColoredBox>(
            {.color = kMenuGround,
             .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center, .children = std::move(parts)})});
    }

    // Searches the full item list each time, not the last result, so deleting a character brings
    // items back.
    void filter(const QString& text) {
        std::vector<base::Value> found;
        for (const auto& item : widget().props.items)
            if (MenuList::defaultFindWhere(text, item)) found.push_back(item);
        filtered_ = std::move(found);
    }

    void choose(const base::Value& item) {
        // Copied first, so the function stays whole while it runs, even if setState or the
        // callback leads to a new widget with other props.
        const auto onChanged = widget().props.onChanged;
        setState([this, item] { current_ = item; });
        if (onChanged) onChanged(item);
        // The callback may have disposed this state, and dispose() has then closed the pop-up
        // already.
        if (*alive_ && close_) close_();
    }

    base::Value current_{};
    std::shared_ptr<FocusNode> focusNode_ = std::make_shared<FocusNode>();
    // Set exactly while a pop-up counts as open; the button's tap depends on it.
    CloseFunc close_{};
    int shown_ = 0;
    // Without a value there is no filter; an empty vector means that the search found nothing.
    std::optional<std::vector<base::Value>> filtered_{};
    std::shared_ptr<ScrollController> scroll_{};
    std::shared_ptr<TextEditingController> search_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<State> MenuList::createState() const {
    return std::make_unique<MenuListState>();
}

// Matches any part of the item's text form, case-sensitively, or of its pinyin initials or full
// pinyin. The pinyin is worked out only when the plain text does not match.
bool MenuList::defaultFindWhere(const QString& text, const base::Value& item) {
    const QString form = base::textForm(item);
    if (form.contains(text)) return true;
    const PinyinForms pinyin = pinyinOf(form);
    return pinyin.initials.contains(text) || pinyin.full.contains(text);
}
