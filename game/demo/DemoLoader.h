#pragma once
// A demo owner of the loading-screen transition: shows its loading panel, then loads the named scene in
// the background with its spinner turning, the way the menus and the level controller change scenes.

#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoLoader : public Behaviour {
  public:
    ObjectRef Loading;        // the loading panel, shown when the change starts
    ObjectRef loadingcircle;  // the spinner

    void ChangeScene(std::string sceneName);
    Routine loadingcircles(std::string sceneName);

    static void describe(TypeBuilder<DemoLoader>& type) {
        type.field("Loading", &DemoLoader::Loading)
            .field("loadingcircle", &DemoLoader::loadingcircle)
            .operation<&DemoLoader::ChangeScene>("ChangeScene")
            .operation<&DemoLoader::loadingcircles>("loadingcircles");
    }
};

}  // namespace salvo
