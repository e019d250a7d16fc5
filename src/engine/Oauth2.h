#pragma once
// Mini-application authorisation: the signed-in user's consent and an authorisation code from the account
// service, the exchange of a code for user data, and an application's public information. Holds no state.
#include "base/Value.h"
#include "engine/KitFwd.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

class AppT;

class Oauth2 {
public:
    // The authorisation code, or nothing when there is no token, the user refuses or the request fails.
    static QCoro::Task<std::optional<QString>> oauth(std::shared_ptr<AppT> app, QString scope, base::Value attach = {});
    // The sheet's view; it closes its route with true ("授权") or false ("拒绝").
    static kit::WidgetRef getAuthorizationWidget(kit::BuildContext& context, std::shared_ptr<AppT> app);
    // Shows the sheet as a modal bottom sheet on `context`'s navigator: true or false as chosen, nothing when it
    // closes without a value.
    static QCoro::Task<std::optional<bool>> showAuthorizationSheet(kit::BuildContext& context,
                                                                   std::shared_ptr<AppT> app);
    // A map, or null for an empty id or a failed request.
    static QCoro::Task<base::Value> getAppInfo(std::optional<QString> appId);
    // Posts to `url`, which must lie on one of the platform's hosts: `data` itself when raw, else the user's
    // mini-application identity built from it. A map or null.
    static QCoro::Task<base::Value> oauthUser(std::shared_ptr<AppT> app, base::Value url, base::Value data, bool raw);
    // A map, or null when either argument is null or the request fails.
    static QCoro::Task<base::Value> oauthDecrypted(base::Value appId, base::Value code);

    // The full privacy notice of the sheet.
    static QString privacyNotice();

    // The page a user signs in on when the access-token getter yields no token; it closes when done.
    static kit::WidgetRef signInPage();
};
