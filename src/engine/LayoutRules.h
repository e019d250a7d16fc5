#pragma once
// The fixed knowledge of the design mode: which component types may go into which slots, the texts that explain a
// refusal or guide a drag, and the palette of ready-made component prototypes.
#include "engine/Component.h"
#include "kit/widgets/Icon.h"

#include <QtCore/QHash>

#include <map>
#include <optional>
#include <vector>

namespace kit {
class FocusNode;
class NavigatorState;
template <class S> class GlobalKey;
} // namespace kit

// "onlyPut": {"me", "you", "youKey"}; "onlyWrap": {"me", "you", "meKey"}.
using LayoutRule = std::map<QString, QString>;

struct PaletteEntry {
    // False only for the application, page and data-source entries.
    bool allowLayout = true;
    std::optional<kit::IconData> icon{};
    // Unattached, component id 0; a palette drag works on a copy.
    ComponentRef create{};
    // Set only for the types that the design decoration leaves unwrapped.
    std::optional<bool> noPack{};
};

struct PaletteClass {
    QString componentClass;
    std::vector<PaletteEntry> componentList;
};

class LayoutRules {
public:
    LayoutRules();

    std::map<QString, std::vector<LayoutRule>> ruleMap;
    QHash<QString, QHash<QString, QString>> tipsMap;
    std::vector<PaletteClass> componentClassList;

    // Null when `me` may go into `you`'s slot `key`; else the reason, ready to show.
    std::optional<QString> rules(const Component* me, const Component* you, const QString& key) const;
    std::optional<QString> rules(const QString& me, const QString& you, const QString& key) const;
    QString tips(const Component* component, const std::optional<QString>& key = std::nullopt) const;
    QString tips(const QString& componentType, const std::optional<QString>& key = std::nullopt) const;
    bool componentTypeGetNoPack(const QString& componentType) const;
};

// The shared rules, built (with every prototype) on first use; the component families must be registered by then.
const LayoutRules& lr();

// The design page.
struct DesignStatics {
    // "mobile" and "pc", each {"width", "height"} in integers.
    static const base::Value& layoutSize();
    static double pageWidth();
    static double pageHeight();
    // Takes the keyboard focus when the edit zone gives it up.
    static kit::FocusNode& hookKey();
    // The navigator under which the design surface shows the design pages ("varnDesign").
    static const std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>>& designNavigatorKey();
};
