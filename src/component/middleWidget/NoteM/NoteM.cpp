/*
 * Shows a note's blocks in a list cut off at a fixed height, with a bar that opens the whole note.
 * Each build asks for a measurement after the frame; if the list turns out to hide something, the
 * state rebuilds with the bar on top. A tap on the bar stores the note's key in a static list,
 * which the build reads to lift the cap. The states on screen are kept in a registry, so every
 * view with that key follows.
 */
#include "component/middleWidget/NoteM/NoteM.h"

#include "component/widget/NoteT/NoteT.h"
#include "kit/scheduler/Scheduler.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/ScrollPosition.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

// Holds keys, not views, so an opened note stays open when its view is disposed and created again.
QStringList NoteM::noteShowFullList;

// Notes with the same uuid share a key and open together. Without a uuid the address in
// hexadecimal serves, for example "#note@7f10", which identifies the note only as long as that
// object lives.
QString NoteM::showFullKey(const NoteTBlock& note) {
    if (note.uuid) return *note.uuid;
    return u"#note@"_s + QString::number(reinterpret_cast<quintptr>(&note), 16);
}

namespace {

class NoteMState;

// The shown notes, so that a note shown in full takes every other note with its key along.
std::vector<NoteMState*>& shownNoteStates() {
    // Holds raw pointers: a state enters in initState and must leave in dispose, or the loop in
    // revealBar would call a destroyed one.
    static std::vector<NoteMState*> states;
    return states;
}

class NoteMState final : public kit::StateOf<NoteM> {
public:
    void initState() override { shownNoteStates().push_back(this); }
    // The flag is cleared for post-frame callbacks still queued, which share it and may run after
    // this object is gone.
    void dispose() override {
        *alive_ = false;
        std::erase(shownNoteStates(), this);
    }

    // Rebuilds when this view shows a note under `key`.
    void showFull(const QString& key) {
        auto note = widget().props.note.lock();
        if (note && NoteM::showFullKey(*note) == key) note->update();
    }

    kit::WidgetRef build(kit::BuildContext& context) override {
        auto note = widget().props.note.lock();
        if (!note) return kit::make<kit::SizedBox>();
        if (!note->editMode) note->editMode = false;
        // The controller is kept with the note, so rebuilds go on using the same one.
        if (!note->scrollState) note->scrollState = std::make_shared<kit::ScrollController>();
        const bool full = NoteM::noteShowFullList.contains(NoteM::showFullKey(*note));

        kit::WidgetList items = widget().props.children;
        items.push_back(kit::make<kit::SizedBox>({.height = 30}));
        // The list never scrolls by itself; whatever exceeds the cap is cut off. Its scroll extent
        // is then exactly the hidden height, which is what decides on the bar.
        auto body = kit::make<kit::Container>(
            {.constraints = kit::BoxConstraints(0, kit::kInfinity, 0, full ? kit::kInfinity : NoteM::kCappedHeight),
             .padding = kit::EdgeInsets::all(10),
             .child =
                 kit::make<kit::ListView>({.scroll = {.controller = note->scrollState,
                                                      .physics = std::make_shared<kit::NeverScrollableScrollPhysics>(),
                                                      .shrinkWrap = true},
                                           .children = std::move(items)})});

        // The measurement comes after this build, so the test below uses the extent of an earlier
        // frame. A long note first appears without the bar. Once opened, the height is unbounded,
        // the extent drops to 0 and the bar goes.
        readExtentAfterFrame(context, note->scrollState);
        kit::WidgetList layers{body};
        if (extent_ > 0) layers.push_back(revealBar(note));
        return kit::make<kit::Stack>({.children = std::move(layers)});
    }

private:
    kit::WidgetRef revealBar(const std::shared_ptr<NoteTBlock>& note) {
        std::weak_ptr<NoteTBlock> weak = note;
        auto gradient = std::make_shared<kit::LinearGradient>(
            kit::LinearGradient::Props{.begin = kit::Alignment::topCenter(),
                                       .end = kit::Alignment::bottomCenter(),
                                       .colors = {kit::Color(0x00FFFFFF), kit::Color(0xFFFFFFFF)},
                                       .tileMode = kit::TileMode::repeated});
        auto text = kit::make<kit::TapTarget>(
            {.onActivate =
                 [weak] {
                     auto n = weak.lock();
                     if (!n) return;
                     const QString key = NoteM::showFullKey(*n);
                     // The key has to be in the list before the updates, because the rebuilt views
                     // look it up there.
                     NoteM::noteShowFullList.append(key);
                     n->update();
                     const std::vector<NoteMState*> shown = shownNoteStates();
                     for (NoteMState* state : shown)
                         state->showFull(key);
                 },
             .child = kit::make<kit::Text>(
                 {.data = u"展开全文"_s,
                  .style = kit::TextStyle{.color = kit::Color::fromRGBO(0x4C, 0xAF, 0x50, 0.8), .fontSize = 15},
                  .textAlign = kit::TextAlign::center})});
        return kit::make<kit::Positioned>(
            {.left = 0,
             .right = 0,
             .bottom = 10,
             .child = kit::make<kit::Container>({.height = 80,
                                                 .alignment = kit::Alignment::bottomCenter(),
                                                 .decoration = kit::BoxDecoration{.gradient = gradient},
                                                 .child = text})});
    }

    // The height the cap hides, read once the list has been laid out.
    void readExtentAfterFrame(kit::BuildContext& context, const std::shared_ptr<kit::ScrollController>& controller) {
        kit::Scheduler* scheduler = context.scheduler();
        if (!scheduler) return;
        std::weak_ptr<kit::ScrollController> weak = controller;
        // `this` is captured raw, so `*alive` is tested before anything that touches the object,
        // such as mounted(). The flag is shared and therefore outlives the state.
        scheduler->addPostFrameCallback([this, alive = alive_, weak](kit::Duration) {
            auto c = weak.lock();
            if (!*alive || !c || !c->hasClients() || !mounted()) return;
            const double extent = c->position()->maxScrollExtent();
            // Ends the cycle: setState causes a build, and each build queues another callback.
            // Without this test the view would rebuild after every frame.
            if (extent == extent_) return;
            setState([this, extent] { extent_ = extent; });
        });
    }

    double extent_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<kit::State> NoteM::createState() const {
    return std::make_unique<NoteMState>();
}
