#pragma once
// A document tree shown at the top-left of an offscreen host in a fixed theme, its components found by alias.
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/Component.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::Literals::StringLiterals;

inline kit::ThemeData layoutTheme() {
    kit::ThemeData t = kit::ThemeData::light();
    t.colorScheme.secondary = kit::Color(0xFF00FF00);
    t.cardColor = kit::Color(0xFF0000FF);
    return t;
}

// A document tree shown at the top-left of a host, with room to spare.
struct LayoutScene {
    explicit LayoutScene(const QString& doc, kit::Size size = {400, 300})
        : host(size) {
        registerComponentFamilies();
        root = Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
        EXPECT_TRUE(root) << doc.toStdString();
        if (!root) return;
        collect(root.get());
        host.setRoot(kit::make<kit::Theme>(
            {.data = layoutTheme(),
             .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = root->builder()})}));
        host.pump();
    }
    void collect(Component* c) {
        if (c->componentAlias) byAlias[*c->componentAlias] = c;
        for (const auto& [key, type] : c->getKeyValueType(ComponentKeyType::widget)) {
            if (ComponentRef child = c->slotChild(key)) collect(child.get());
            if (ComponentList* list = c->slotList(key))
                for (const auto& child : *list)
                    collect(child.get());
        }
    }
    kit::Rect rect(const QString& alias) { return host.globalRect(kit::objectKey(byAlias.at(alias))); }

    kit::OffscreenHost host;
    ComponentRef root;
    std::map<QString, Component*> byAlias;
};
