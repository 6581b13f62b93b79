/*
 * Replaces the running scene with another from the build list, once the new one has been read and
 * checked in full. A name goes through check, which yields its build index and prototype; the
 * result then waits in pendingSwitch_ or in a handle in background_ until applyPendingSwitch
 * passes it to activate, while loadSceneNow goes there directly. Background handles are read in
 * advanceBackgroundLoads and need allowActivation_ before they can switch. A scene that fails its
 * check is logged and the current one stays.
 */
#include "engine/content/SceneManager.h"

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/World.h"

namespace salvo {

SceneManager::SceneManager(EngineContext& engine, const std::filesystem::path& contentDir)
    : engine_(engine), loader_(contentDir, engine.types()) {}

SceneManager& SceneManager::of(EngineContext& engine) {
    return *engine.system<SceneManager>();
}

const BuildList& SceneManager::buildList() {
    // Read on first use and then kept. A failed read is kept too, as an empty list, so its errors
    // are logged once and later lookups find no scene.
    if (!buildList_) {
        std::vector<ContentError> errors;
        buildList_ = loader_.readBuildList(errors);
        for (const ContentError& e : errors) {
            engine_.log().error(e.text());
        }
    }
    return *buildList_;
}

std::optional<std::string> SceneManager::nameOf(int buildIndex) {
    const BuildList& build = buildList();
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= build.scenes.size()) {
        // The size becomes an int before the subtraction, so an empty build gives -1 and not a
        // wrapped unsigned value.
        engine_.log().error(fmt::format("scene build index {} is not in the build (0 to {})", buildIndex,
                                        static_cast<int>(build.scenes.size()) - 1));
        return std::nullopt;
    }
    return build.scenes[static_cast<std::size_t>(buildIndex)];
}

std::optional<SceneManager::Checked> SceneManager::check(std::string_view name) {
    // Only scenes of the build load: that also keeps a name from reaching outside the content folder.
    const std::optional<int> index = buildList().indexOf(name);
    if (!index) {
        engine_.log().error(fmt::format("scene '{}' is not in the build list", name));
        return std::nullopt;
    }
    SceneLoadResult result = loader_.loadScene(name);
    if (!result.prototype) {
        for (const ContentError& e : result.errors) {
            engine_.log().error(e.text());
        }
        engine_.log().error(
            fmt::format("scene '{}' was not loaded: {} error(s)", name, result.errors.size()));
        return std::nullopt;
    }
    return Checked{std::string(name), *index, std::move(result.prototype)};
}

bool SceneManager::loadScene(std::string_view name) {
    std::optional<Checked> checked = check(name);
    if (!checked) {
        return false;
    }
    // Nothing in the world changes yet. A second request before the switch replaces the first,
    // while a request that fails its check leaves an earlier one waiting.
    pendingSwitch_ = std::move(checked);
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    const std::optional<std::string> name = nameOf(buildIndex);
    return name && loadScene(*name);
}

SceneLoadHandle SceneManager::loadSceneAsync(std::string_view name) {
    // The name is not checked here: a wrong one shows as failed_ after the next
    // advanceBackgroundLoads.
    auto load = std::make_shared<SceneLoad>();
    load->sceneName_ = std::string(name);
    background_.push_back(load);
    engine_.trace("scene.loading", {{"scene", load->sceneName_}});
    return load;
}

SceneLoadHandle SceneManager::loadSceneAsync(int buildIndex) {
    const std::optional<std::string> name = nameOf(buildIndex);
    if (!name) {
        // The caller still gets a handle to ask, already failed and not queued, so it need not
        // test for null.
        auto load = std::make_shared<SceneLoad>();
        load->failed_ = true;
        return load;
    }
    return loadSceneAsync(*name);
}

bool SceneManager::loadSceneNow(std::string_view name) {
    std::optional<Checked> checked = check(name);
    if (!checked) {
        return false;
    }
    // The switch happens inside this call, without waiting for applyPendingSwitch.
    activate(checked->name, checked->buildIndex, *checked->prototype);
    return true;
}

void SceneManager::advanceBackgroundLoads() {
    for (const SceneLoadHandle& load : background_) {
        // A load that already has its prototype is waiting for activation and must not be read
        // again.
        if (load->failed_ || load->prototype_) {
            continue;
        }
        std::optional<Checked> checked = check(load->sceneName_);
        if (!checked) {
            load->failed_ = true;
            continue;
        }
        load->buildIndex_ = checked->buildIndex;
        load->prototype_ = std::move(checked->prototype);
        // Stays at 0.9 until applyPendingSwitch has activated the scene and sets 1.
        load->progress_ = 0.9f;
    }
    // Removed after the loop, since erasing inside it would invalidate its iterators. The caller's
    // shared handle still tells of the failure.
    std::erase_if(background_, [](const SceneLoadHandle& load) { return load->failed_; });
}

void SceneManager::applyPendingSwitch() {
    if (pendingSwitch_) {
        Checked next = std::move(*pendingSwitch_);
        // Emptied before activate, whose system hooks may ask for another scene; a reset
        // afterwards would lose that request.
        pendingSwitch_.reset();
        activate(next.name, next.buildIndex, *next.prototype);
        return;
    }
    // One background scene per frame, the earliest that is ready and allowed.
    for (auto it = background_.begin(); it != background_.end(); ++it) {
        // Taken out of the list, which loses it below.
        SceneLoadHandle load = *it;  // NOLINT(performance-unnecessary-copy-initialization)
        // A load that is not ready or not allowed does not block those behind it: if the first
        // waits for permission and the second has it, the second goes in.
        if (load->prototype_ && load->allowActivation_) {
            // Erased before activate, because a hook that queues another load could invalidate the
            // iterator. The local handle keeps this load alive meanwhile.
            background_.erase(it);
            activate(load->sceneName_, load->buildIndex_, *load->prototype_);
            load->prototype_.reset();
            load->progress_ = 1.f;
            // Set last, so the handle reports done only after the objects exist and the systems
            // have been told.
            load->done_ = true;
            return;
        }
    }
}

void SceneManager::activate(std::string name, int buildIndex, const Prototype& prototype) {
    // Systems hear of the unloading before the world is cleared, while the old objects are still
    // there.
    for (const auto& system : engine_.systems()) {
        system->sceneUnloading();
    }
    engine_.world().clearScene();
    // Name and index change before instantiate, so code run while objects are made already sees
    // the new scene as active.
    activeName_ = std::move(name);
    activeIndex_ = buildIndex;
    engine_.clock().markSceneLoaded();
    engine_.trace("scene.loaded", {{"scene", activeName_}, {"buildIndex", activeIndex_}});
    engine_.world().instantiate(prototype);
    // Comes after instantiate, so that systems can find the new scene's objects.
    for (const auto& system : engine_.systems()) {
        system->sceneLoaded();
    }
}

}  // namespace salvo
