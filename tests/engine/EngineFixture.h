#pragma once
// A small engine for tests: no log echo, the store in memory, content from a fixture folder, and a
// journal that test behaviours write what happened into.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/scene/World.h"

namespace salvo::testing {

inline EngineSettings testSettings(const std::filesystem::path& content = {}) {
    EngineSettings settings;
    settings.echoLog = false;
    settings.seed = 7;
    settings.contentDir = content.empty() ? std::filesystem::path(SALVO_CONTENT_DIR) : content;
    return settings;
}

using Journal = std::vector<std::string>;

// Writes every hook it gets into the journal as "name.hook".
class Probe : public Behaviour {
  public:
    Journal* journal = nullptr;
    std::string label = "probe";
    ObjectRef target;
    float received = 0.f;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

    void Ping() { note("Ping"); }
    void Damage(float amount) {
        received += amount;
        note("Damage");
    }
    // Touches the target: throws MissingReference when it is empty.
    void UseTarget() { target->setName(target->name()); }

    void note(const std::string& what) {
        if (journal != nullptr) {
            journal->push_back(label + "." + what);
        }
    }

    static void describe(TypeBuilder<Probe>& type) {
        type.field("label", &Probe::label)
            .field("target", &Probe::target)
            .operation<&Probe::Ping>("Ping")
            .operation<&Probe::Damage>("Damage")
            .operation<&Probe::UseTarget>("UseTarget");
    }
};

class EngineTest : public ::testing::Test {
  protected:
    explicit EngineTest(const std::filesystem::path& content = {}) : engine(testSettings(content)) {
        engine.types().add<Probe>("Probe");
    }
    // A failed test shows what the engine logged.
    void TearDown() override {
        if (HasFailure()) {
            for (const LogLine& line : engine.log().lines()) {
                std::fprintf(stderr, "  log %s: %s\n", std::string(toString(line.level)).c_str(),
                             line.text.c_str());
            }
        }
    }

    // A new object with a probe writing into the shared journal.
    // Added while the object is inactive, so the journal sees awake and onEnable too.
    Probe& probeOn(const std::string& name, const ObjectRef& parent = {}) {
        ObjectRef object = engine.world().createObject(name, parent);
        return addProbe(*object, name);
    }
    Probe& addProbe(GameObject& object, const std::string& label) {
        const bool active = object.activeSelf();
        object.setActive(false);
        Ref<Probe> probe = object.addComponent<Probe>();
        probe->journal = &journal;
        probe->label = label;
        object.setActive(active);
        return *probe;
    }
    std::size_t errors() const { return const_cast<Engine&>(engine).log().count(LogLevel::Error); }

    Engine engine;
    World& world = engine.world();
    Journal journal;
};

}  // namespace salvo::testing
