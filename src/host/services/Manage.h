#pragma once
// The kind of the signed-in organisation, paging modes, API addresses and the test-environment forms of labels.
#include "base/Value.h"

#include <QtCore/QString>

#include <optional>

struct EManageType {
    enum Value { none, merchant, agent, manage };
    Value value = none;
    // The organisation-kind word stored in "varn_organizationKey".
    QString key;
    // What `wm_admin_type` answers.
    QString adminType;
    QString label;
    // The kind's default application, for addresses without one.
    QString defaultAppId;

    int index() const { return int(value); }
    static const EManageType& of(Value v);
    // The first kind whose key equals `key`; `none` for any other text and for null.
    static const EManageType& fromKey(const std::optional<QString>& key);
};

enum class EPaginateType { all, only, pageDeail };

// The kind of the stored organisation.
const EManageType& kManageType();
// {"access_token", "appid", "app_storage_key"}: what identifies the user's stored settings on the platform.
base::Value kManageQueryParams();

// The API host for DEV_MODE: the local test server, the test host or the production host.
QString apiHostForDevMode();
// host (default the API host) + "/" + router (default "admin") + "/" + version (default "v12") + "/" + path.
QString getApi(const QString& path, const std::optional<QString>& host = std::nullopt,
               const std::optional<QString>& router = std::nullopt,
               const std::optional<QString>& version = std::nullopt);

namespace RouterEx {
// The application id or varn address with ".uat" when DEV_MODE is 1 and it has none yet.
QString dev(const QString& appIdOrLink);
// The host label with "cs" when DEV_MODE is 1.
QString host(const QString& label);
} // namespace RouterEx
