#pragma once
// What the sign-in tests of the host share: the stored sign-in entries the client starts from, and putting the
// program-wide state they touch back as it was.
#include "base/Json.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnInit.h"
#include "engine/VarnSetting.h"
#include "host/services/IService.h"
#include "host/services/QoUser.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

namespace hosttest {

// The two entries a stored sign-in leaves: the account's information and the guide's answer (`guide` holds at least
// "loginType" and "organization").
inline void storeSignInEntries(const base::Value& guide) {
    auto& box = *EngineStatics::appCache;
    const base::Value info =
        base::Value::map({{QStringLiteral("access_token"), QStringLiteral("at-1")}, {QStringLiteral("id"), 9}});
    ASSERT_TRUE(box.put(QoUser::tqInfoKey(), base::jsonEncode(info)).ok);
    ASSERT_TRUE(box.put(QoUser::guideInfoKey(), base::jsonEncode(guide)).ok);
}

// Services, request hooks, the run cache, engine settings and box, platform settings, as a fresh program has them.
inline void resetHostStatics() {
    TqNorm::reLoginHandler = {};
    TqNorm::httpInterceptor.reset();
    ServiceLocator::reset();
    VarnAppRunCache::clear();
    VarnSetting::install(VarnSetting());
    EngineStatics::appCache.reset();
    platform::installSettings(platform::Settings());
}

} // namespace hosttest
