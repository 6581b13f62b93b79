#include "game/menu/RemoteConfigScript.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferenceStore.h"
#include "game/level/StoredKeys.h"
#include "kits/remote/RemoteConfig.h"

namespace salvo {

namespace {

RemoteConfig* remoteOf(Behaviour& behaviour) {
    RemoteConfig* remote = behaviour.engine().system<RemoteConfig>();
    if (remote == nullptr) {
        behaviour.engine().log().error(fmt::format(
            "{}: RemoteConfigScript has no remote configuration service", behaviour.gameObject().name()));
    }
    return remote;
}

}  // namespace

void RemoteConfigScript::awake() {
    RemoteConfig* remote = remoteOf(*this);
    if (remote == nullptr) {
        return;
    }
    // The answer may come after this behaviour has gone with its scene: the handle then reads empty.
    remote->setFetchCompleted([self = refAs<RemoteConfigScript>()](const FetchResult& response) {
        if (self) {
            self->CheckAdsResponse(response);
        }
    });
    UpdateFunction();
}

void RemoteConfigScript::UpdateFunction() {
    if (RemoteConfig* remote = remoteOf(*this)) {
        remote->fetchConfigs(userAttributes{}, appAttributes{});
    }
}

void RemoteConfigScript::CheckAdsResponse(const FetchResult& response) {
    if (!response.fromRemote()) {
        // No configuration arrived (no answer, a timeout, an answer that is not one): that says nothing
        // about the switch, so the stored one stands.
        engine().log().warning(fmt::format(
            "RemoteConfigScript: no remote configuration ({}); \"EnableAds\" keeps its stored value",
            toString(response.failure)));
        return;
    }
    const RemoteConfig* remote = remoteOf(*this);
    if (remote == nullptr) {
        return;
    }
    Adbool = remote->getBool(iOSString, false);
    // At error level on purpose: the one line that shows the switch in every build's log.
    engine().log().error(fmt::format("Adbool {}", Adbool ? "True" : "False"));
    engine().store().setInt(StoredKeys::EnableAds, Adbool ? 1 : 0);
}

}  // namespace salvo
