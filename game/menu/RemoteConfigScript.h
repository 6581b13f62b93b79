#pragma once
// The remote advert switch: fetches the game's remote configuration when the behaviour is created (and
// again on UpdateFunction), and copies the boolean under the designer's key into the stored "EnableAds"
// (1 or 0). A fetch that brings no configuration at all leaves the stored switch as it was.

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/remote/FetchResult.h"
#include "kits/remote/RemoteAttributes.h"

namespace salvo {

class RemoteConfigScript : public Behaviour {
  public:
    // Sent, empty, with every fetch as the user's and the application's attributes. Named as the design
    // names them.
    struct userAttributes : UserAttributes {};  // NOLINT(readability-identifier-naming)
    struct appAttributes : AppAttributes {};    // NOLINT(readability-identifier-naming)

    std::string iOSString;  // the advert switch's key in the remote configuration
    bool Adbool = false;    // the value last read for it

    RemoteConfigScript() = default;
    RemoteConfigScript(const RemoteConfigScript&) = default;

    // Takes the service's fetch-completed notice, then asks for the first fetch.
    void awake() override;

    void UpdateFunction();
    // The service's notice of a finished fetch.
    void CheckAdsResponse(const FetchResult& response);

    static void describe(TypeBuilder<RemoteConfigScript>& type) {
        type.field("iOSString", &RemoteConfigScript::iOSString)
            .field("Adbool", &RemoteConfigScript::Adbool)
            .operation<&RemoteConfigScript::UpdateFunction>("UpdateFunction");
    }
};

}  // namespace salvo
