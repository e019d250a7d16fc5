#pragma once
// Another varn application shown inside a page: its link and the loader's options. The view of the linked
// application is made once per link and kept, so rebuilds neither fetch nor start it again.
#include "engine/Descriptor.h"

// JSON data through the dynamic-value codec when it enters or leaves a document (encoded and decoded again, so
// nothing but JSON gets in); scripts set and read any value.
struct DynamicValueCodec {
    static QString typeName() { return QStringLiteral("dynamic"); }
    static base::Value read(const base::Value& v);
    static base::Value write(const base::Value& v) { return read(v); }
    static base::Value set(const base::Value& v) { return v; }
    static base::Value get(const base::Value& v) { return v; }
    static base::Value copy(const base::Value& v) { return read(v); }
};

class VarnAppT final : public Descriptor<VarnAppT> {
public:
    VarnAppT();

    std::optional<QString> appLink;
    std::optional<QString> initialRoute;
    base::Value arguments;
    std::optional<bool> reLoad;
    std::optional<bool> loadFailAllowBack = false;

    static KeyTable<VarnAppT> describe();
    kit::WidgetRef build() override;
    ExtendedMethodList getExtendedMethodList() override;
    // Builds (and so starts loading) before the component is shown.
    kit::WidgetRef loadNow() { return build(); }

private:
    kit::WidgetRef view_;
    std::optional<QString> viewLink_;
};
