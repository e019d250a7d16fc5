#pragma once
// The menu service as far as start-up needs it: the icon codes of the host's icon font, the menu source and the
// message that closes an application page with a result.
#include "host/services/IService.h"

#include <map>

class QoMenu : public IService, public VarnMixin {
public:
    static constexpr const char* kName = "QoMenu";
    static QoMenu& it();

    // Keeps the organisation user's answer that the menu is built from.
    void initMenu(const base::Value& userMap);
    void registerVarnCallback(VarnTable& table) override;

    // Icon name to code point of the "tqicons" font.
    std::map<QString, std::int64_t> iconCodes;
    base::Value menuSource;
};
