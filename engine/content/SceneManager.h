#pragma once
// Scene loading by name or build index, at once or in the background. A background load reads and checks
// its scene file on the frame after the request; while activation is withheld its progress stops at
// exactly 0.9, and once activation is allowed the new scene replaces the current one at the end of a
// frame and the load reports done. A scene with errors never loads: the current one keeps running.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/EngineSystem.h"

namespace salvo {

class EngineContext;

// The state of one background load, shared by the manager and whoever asked for it.
class SceneLoad {
  public:
    const std::string& sceneName() const { return sceneName_; }
    // 0 when requested, 0.9 once read and checked, 1 once activated.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // The scene had errors (they are in the log); the load will never finish.
    bool failed() const { return failed_; }
    bool allowSceneActivation() const { return allowActivation_; }
    void setAllowSceneActivation(bool allow) { allowActivation_ = allow; }

  private:
    friend class SceneManager;
    std::string sceneName_;
    int buildIndex_ = -1;
    float progress_ = 0.f;
    bool done_ = false;
    bool failed_ = false;
    bool allowActivation_ = true;
    std::optional<Prototype> prototype_;
};

using SceneLoadHandle = std::shared_ptr<SceneLoad>;

// One per engine, the first of its systems; the engine moves its loads on and applies its switch.
class SceneManager : public EngineSystem {
  public:
    // Scene and template files are read from the content folder.
    SceneManager(EngineContext& engine, const std::filesystem::path& contentDir);
    // The engine's scene manager (every engine has one).
    static SceneManager& of(EngineContext& engine);

    // Replaces the current scene at the end of this frame. False, with the errors logged, when the scene
    // is not in the build or does not pass its checks; the current scene then keeps running.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // Starts a background load; never empty. A bad name fails the load (see SceneLoad::failed).
    SceneLoadHandle loadSceneAsync(std::string_view name);
    SceneLoadHandle loadSceneAsync(int buildIndex);
    // Places a scene at once, between frames (the first scene of a run, and tests).
    bool loadSceneNow(std::string_view name);

    const std::string& activeSceneName() const { return activeName_; }
    int activeSceneBuildIndex() const { return activeIndex_; }
    const BuildList& buildList();
    SceneLoader& loader() { return loader_; }

    // Frame steps: background loads move on at the start of a frame; a switch happens at its end.
    void advanceBackgroundLoads();
    void applyPendingSwitch();

  private:
    struct Checked {
        std::string name;
        int buildIndex = -1;
        std::optional<Prototype> prototype;
    };
    std::optional<Checked> check(std::string_view name);
    std::optional<std::string> nameOf(int buildIndex);
    void activate(std::string name, int buildIndex, const Prototype& prototype);

    EngineContext& engine_;
    SceneLoader loader_;
    std::optional<BuildList> buildList_;
    std::string activeName_;
    int activeIndex_ = -1;
    std::optional<Checked> pendingSwitch_;
    std::vector<SceneLoadHandle> background_;
};

}  // namespace salvo
