/*
 * Loads scenes from fixture folders and from text written to scratch files, then checks either the
 * resulting prototype or the exact errors. The component types declared here are registered by the
 * fixture and supply the fields and operations that the scenes name. A loaded scene is a flat list
 * of objects, and its references are checked as indices into that list. Faulty input is checked by
 * file, pointer and message, and gives no prototype. Further tests cover the build list, refused
 * names, templates that contain themselves and the scan for repeated keys.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/ContentFile.h"
#include "engine/content/SceneLoader.h"
#include "engine/events/DesignerEvent.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::StartsWith;

// The member initialisers are what a wave keeps for a key that its JSON leaves out. Error messages
// list the fields in the order in which describe adds them: count, delay, spawn.
struct Wave {
    int count = 1;
    float delay = 0.f;
    ObjectRef spawn;
    static void describe(RecordBuilder<Wave>& record) {
        record.field("count", &Wave::count).field("delay", &Wave::delay).field("spawn", &Wave::spawn);
    }
};

class Health : public Behaviour {
  public:
    int hp = 100;
    float armor = 0.f;
    // The float parameter decides the type of an event's stored argument, which the scene test
    // expects to be Float. The cast drops the fraction, so 2.9 would add 2.
    void Heal(float amount) { hp += static_cast<int>(amount); }
    void Kill() { hp = 0; }
    static void describe(TypeBuilder<Health>& type) {
        type.field("hp", &Health::hp)
            .field("armor", &Health::armor)
            .operation<&Health::Heal>("Heal")
            .operation<&Health::Kill>("Kill");
    }
};

// Describes phase alone; hp is reachable because the type is registered with Health as its base. A
// scene can therefore set hp on a BossHealth, and a reference to a Health can resolve to one.
class BossHealth : public Health {
  public:
    int phase = 1;
    static void describe(TypeBuilder<BossHealth>& type) { type.field("phase", &BossHealth::phase); }
};

// Mixes plain values, references, lists, an event and records in one component, so one type serves
// most of the loader tests. The operations have empty bodies because the tests inspect the loaded
// calls without invoking them; their signatures cover no argument, a number and an object.
class Door : public Behaviour {
  public:
    float speed = 1.f;
    int code = 0;
    bool locked = false;
    std::string label = "door";
    Vector3 offset;
    ObjectRef target;
    Ref<Health> health;
    List<float> stops;
    List<ObjectRef> waypoints;
    DesignerEvent onOpen;
    Wave wave;
    List<Wave> waves;

    void Open() {}
    void Slam(float) {}
    void Follow(ObjectRef) {}
    // The order of these calls shows in error messages. Adding, renaming or moving a field means
    // changing DoorFields too, and the operations appear as "Open, Slam, Follow" in the events
    // case.
    static void describe(TypeBuilder<Door>& type) {
        type.field("speed", &Door::speed)
            .field("code", &Door::code)
            .field("locked", &Door::locked)
            .field("label", &Door::label)
            .field("offset", &Door::offset)
            .field("target", &Door::target)
            .field("health", &Door::health)
            .field("stops", &Door::stops)
            .field("waypoints", &Door::waypoints)
            .field("onOpen", &Door::onOpen)
            .field("wave", &Door::wave)
            .field("waves", &Door::waves)
            .operation<&Door::Open>("Open")
            .operation<&Door::Slam>("Slam")
            .operation<&Door::Follow>("Follow");
    }
};

// Not a behaviour: it has no enabled flag.
class Marker : public Component {
  public:
    int value = 0;
    static void describe(TypeBuilder<Marker>& type) { type.field("value", &Marker::value); }
};

// SALVO_TEST_DIR has to expand to a string literal, because it is joined to the rest of the path
// by literal concatenation.
const std::filesystem::path Fixtures = SALVO_TEST_DIR "/engine/fixtures";
// Repeats the field names in the order of Door::describe; the unknown-field cases compare whole
// messages against it.
constexpr const char* DoorFields =
    "speed, code, locked, label, offset, target, health, stops, waypoints, onOpen, wave, waves";

// Gives nullopt for a reference that is not local, so comparing the result with an index fails
// instead of matching a number with another meaning.
std::optional<std::uint32_t> localObject(const ObjectRef& ref) {
    return ref.id().local() ? std::optional(ref.id().index) : std::nullopt;
}

// The pair is the object's index and then the component's position on that object: (3, 1) is the
// second component of object 3.
std::optional<std::pair<std::uint32_t, std::uint32_t>> localComponent(const ComponentRefBase& ref) {
    return ref.id().local() ? std::optional(std::pair(ref.id().index, ref.localComponent())) : std::nullopt;
}

// Both at() calls throw on a bad index and the cast to a reference throws on a wrong type, so an
// unexpected layout fails the test instead of reading stray memory. A derived type passes, for
// example a BossHealth asked for as Health. The result is mutable even from a const prototype,
// because constness does not reach through the component pointers.
template <class T>
T& componentAt(const Prototype& prototype, std::size_t object, std::size_t index) {
    return dynamic_cast<T&>(*prototype.objects.at(object).components.at(index));
}

class SceneLoaderTest : public ::testing::Test {
  protected:
    SceneLoaderTest() {
        types.add<Health>("Health");
        // Health is added first because this line names it as the base.
        types.add<BossHealth, Health>("BossHealth");
        types.add<Door>("Door");
        types.add<Marker>("Marker");
    }
    ~SceneLoaderTest() override {
        // The overload with an error code reports failure without throwing, which matters in a
        // destructor. Tests that write no file never create the folder, and removing an absent one
        // is no error.
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    // A file outside the content folder; templates still come from the fixture content.
    std::filesystem::path writeFile(const std::string& text) {
        std::filesystem::create_directories(scratch_);
        // The counter gives each call its own file, scene0.json, then scene1.json, so a test can
        // write several without overwriting.
        const std::filesystem::path file = scratch_ / ("scene" + std::to_string(files_++) + ".json");
        // Binary mode keeps the bytes as given, which matters where a test checks a byte position
        // or a file size. The temporary stream closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Must stay above loader: members are initialised in declaration order and the loader's
    // initialiser uses the registry. The constructor body adds the types after both have been
    // built.
    TypeRegistry types;
    SceneLoader loader{Fixtures / "loader", types};

  private:
    // The test name and process id keep test processes that run side by side from sharing a
    // folder, which each of them deletes at its end.
    std::filesystem::path scratch_ =
        std::filesystem::path(::testing::TempDir()) /
        ("salvo-loader-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(getpid()));
    int files_ = 0;
};

TEST_F(SceneLoaderTest, AValidSceneBecomesAPrototypeInPreOrderWithLocalReferences) {
    const SceneLoadResult result = loader.loadScene("Valid");
    ASSERT_TRUE(result.errors.empty()) << result.errors.front().text();
    ASSERT_TRUE(result.prototype);
    const Prototype& p = *result.prototype;

    ASSERT_EQ(p.objects.size(), 5u);
    std::vector<std::pair<std::string, int>> tree;
    tree.reserve(p.objects.size());
    for (const PrototypeObject& o : p.objects) {
        // The parent is an index into this same list, or -1 for a root.
        tree.emplace_back(o.name, o.parent);
    }
    // In pre-order the second root, Sky, comes after all of Gate's descendants, and a parent
    // stands before its children.
    EXPECT_THAT(tree, ElementsAre(Pair("Gate", -1), Pair("lamp", 0), Pair("GameObject", 0), Pair("guard", 2),
                                  Pair("Sky", -1)));

    const PrototypeObject& gate = p.objects[0];
    EXPECT_EQ(gate.id, "gate");
    EXPECT_EQ(gate.tag, "Door");
    EXPECT_EQ(gate.layer, 4);
    EXPECT_FALSE(gate.active);
    EXPECT_FALSE(gate.asset);
    EXPECT_EQ(gate.position, (Vector3{1.f, 2.f, 3.f}));
    // A quaternion and its negation describe the same rotation, so the components are not compared
    // one by one.
    EXPECT_TRUE(Quaternion::sameRotation(gate.rotation, Quaternion::fromEuler(0.f, 90.f, 0.f)));
    EXPECT_EQ(gate.scale, (Vector3{2.f, 2.f, 2.f}));
    EXPECT_EQ(p.objects[4].tag, "Untagged");
    EXPECT_TRUE(p.objects[4].active);
    ASSERT_EQ(gate.components.size(), 2u);
    EXPECT_EQ(componentAt<Marker>(p, 0, 1).value, 9);

    Door& door = componentAt<Door>(p, 0, 0);
    EXPECT_FALSE(door.enabled());
    EXPECT_FLOAT_EQ(door.speed, 2.5f);
    EXPECT_EQ(door.code, -7);
    EXPECT_TRUE(door.locked);
    EXPECT_EQ(door.label, "north");
    EXPECT_EQ(door.offset, (Vector3{0.f, 1.f, 0.f}));
    EXPECT_EQ(localObject(door.target), 1u);
    // The reference carries the name of the field it was loaded into.
    EXPECT_STREQ(door.target.label(), "target");
    // The guard is declared after the door; BossHealth counts as a Health; it is the second component there.
    EXPECT_EQ(localComponent(door.health), std::pair(3u, 1u));
    EXPECT_THAT(door.stops, ElementsAre(1.f, 2.5f));
    ASSERT_EQ(door.waypoints.size(), 3u);
    EXPECT_EQ(localObject(door.waypoints[0]), 1u);
    // An empty reference keeps its place in the list, so the entries around it stay at 0 and 2.
    EXPECT_TRUE(door.waypoints[1].id().empty());
    EXPECT_EQ(localObject(door.waypoints[2]), 0u);
    EXPECT_EQ(door.wave.count, 3);
    EXPECT_EQ(localObject(door.wave.spawn), 1u);
    ASSERT_EQ(door.waves.size(), 2u);
    EXPECT_EQ(door.waves[0].count, 2);
    EXPECT_FLOAT_EQ(door.waves[0].delay, 0.f);
    EXPECT_EQ(door.waves[1].count, 1);
    EXPECT_FLOAT_EQ(door.waves[1].delay, 0.5f);

    const std::vector<EventCall>& calls = door.onOpen.calls();
    ASSERT_EQ(calls.size(), 3u);
    // Object 3 is the guard. The call names Health although the matching component there is a
    // BossHealth, so a base type is enough to name a component.
    EXPECT_EQ(localObject(calls[0].target), 3u);
    EXPECT_EQ(calls[0].component, types.find("Health"));
    EXPECT_EQ(calls[0].operation->name, "Kill");
    EXPECT_TRUE(calls[0].argument.isNone());
    EXPECT_EQ(calls[1].operation->name, "Heal");
    EXPECT_EQ(calls[1].argument.type(), ValueType::Float);
    EXPECT_EQ(calls[1].argument.asFloat(), 5.f);
    EXPECT_EQ(calls[2].component, types.find("Door"));
    EXPECT_EQ(localObject(calls[2].target), 0u);
    // Goes through the non-const door again because it asks for a pointer to a mutable ObjectRef,
    // while calls is a const view. A null result would mean that the argument holds no object
    // reference.
    ObjectRef* argument = door.onOpen.calls()[2].argument.objectRef();
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(localObject(*argument), 1u);

    const BossHealth& boss = componentAt<BossHealth>(p, 3, 1);
    EXPECT_EQ(boss.hp, 5);
    EXPECT_EQ(boss.phase, 2);
    EXPECT_TRUE(boss.enabled());
}

TEST_F(SceneLoaderTest, TemplateInstancesAreAppendedWithOverridesAndTheirOwnReferencesShifted) {
    const SceneLoadResult result = loader.loadScene("Instances");
    ASSERT_TRUE(result.errors.empty()) << result.errors.front().text();
    const Prototype& p = *result.prototype;

    struct Row {
        std::string name;
        int parent;
        bool asset;
        bool operator==(const Row&) const = default;
    };
    // Reduced to name, parent and asset flag so that the whole layout can be compared at once with
    // the defaulted operator==.
    std::vector<Row> rows;
    rows.reserve(p.objects.size());
    for (const PrototypeObject& o : p.objects) {
        rows.push_back({o.name, o.parent, o.asset});
    }
    // Scene objects in pre-order (Squad holds two Enemy instances), then the hidden copies the
    // "template:" references need: Enemy (named by the spawner) and Bullet (named inside Enemy) once each.
    const std::vector<Row> expected = {{"spawner", -1, false}, {"Scout", -1, false}, {"Gun", 1, false},
                                       {"Squad", -1, false},   {"Enemy", 3, false},  {"Gun", 4, false},
                                       {"Enemy", 3, false},    {"Gun", 6, false},    {"Enemy", -1, true},
                                       {"Gun", 8, false},      {"Bullet", -1, true}};
    // Stops the test on a mismatch, because every index below relies on this layout: Scout is 1
    // with its gun at 2, Squad's enemies are 4 and 6 with guns at 5 and 7, and the hidden Enemy,
    // its gun and Bullet are 8, 9 and 10.
    ASSERT_EQ(rows, expected);

    // The instance's own keys replace the template root's; overrides change the copied fields.
    EXPECT_EQ(p.objects[1].id, "e1");
    EXPECT_EQ(p.objects[1].position, (Vector3{5.f, 0.f, 0.f}));
    // The copies of Enemy hold separate values: 50 on Scout and 30 on the first enemy in Squad.
    EXPECT_EQ(componentAt<Health>(p, 1, 0).hp, 50);
    EXPECT_EQ(componentAt<Health>(p, 4, 0).hp, 30);
    const Door& scoutGun = componentAt<Door>(p, 2, 0);
    EXPECT_FLOAT_EQ(scoutGun.speed, 9.f);
    EXPECT_EQ(localObject(scoutGun.target), 0u);  // an override value resolves in the scene
    EXPECT_EQ(localComponent(scoutGun.health),
              std::pair(1u, 0u));  // the template's own reference, moved along
    EXPECT_EQ(localObject(scoutGun.waypoints.at(0)), 10u);
    EXPECT_EQ(localObject(scoutGun.waypoints.at(1)), 8u);  // Enemy names itself: the one hidden Enemy

    const Door& squad = componentAt<Door>(p, 3, 0);
    // Squad's own references reach into its two instances: the target is the second enemy's gun,
    // and the health is the first component of the first enemy.
    EXPECT_EQ(localObject(squad.target), 7u);
    EXPECT_EQ(localComponent(squad.health), std::pair(4u, 0u));
    const Door& gunA = componentAt<Door>(p, 5, 0);
    // The template's root has index 0 within the template and this copy starts at 4, so its
    // reference to the root becomes 0 + 4 = 4. In the hidden copy, which starts at 8, the same
    // reference becomes 8.
    EXPECT_EQ(localObject(gunA.target), 4u);
    EXPECT_FLOAT_EQ(gunA.speed, 1.5f);
    const Door& gunB = componentAt<Door>(p, 7, 0);
    EXPECT_EQ(localObject(gunB.target), 5u);  // Squad's override names a/gun
    // The override replaced the target alone; the health reference still follows the copy it
    // belongs to, which starts at 6.
    EXPECT_EQ(localComponent(gunB.health), std::pair(6u, 0u));
    // The same index as from Scout's gun: the instances share one hidden Bullet and do not add one
    // each.
    EXPECT_EQ(localObject(gunB.waypoints.at(0)), 10u);

    const Door& spawner = componentAt<Door>(p, 0, 0);
    EXPECT_EQ(localObject(spawner.target), 8u);
    EXPECT_EQ(localComponent(spawner.health), std::pair(8u, 0u));
    // The three entries are Scout, Scout's gun and the gun of Squad's second enemy, so a scene
    // reference can name an object inside an instance, even one nested below another object.
    ASSERT_EQ(spawner.waypoints.size(), 3u);
    EXPECT_EQ(localObject(spawner.waypoints[0]), 1u);
    EXPECT_EQ(localObject(spawner.waypoints[1]), 2u);
    EXPECT_EQ(localObject(spawner.waypoints[2]), 7u);

    // The hidden Enemy refers to itself, as a root and as a template, and to the one hidden Bullet.
    const Door& assetGun = componentAt<Door>(p, 9, 0);
    EXPECT_EQ(localObject(assetGun.target), 8u);
    EXPECT_EQ(localObject(assetGun.waypoints.at(0)), 10u);
    EXPECT_EQ(localObject(assetGun.waypoints.at(1)), 8u);
}

// An empty pointer stands for the document as a whole. The errors are listed in the order in which
// the loader reports them, since the comparison is ordered.
struct ErrorCase {
    std::string what;
    std::string scene;
    std::vector<std::pair<std::string, std::string>> errors;  // pointer, message
};

// Builds a scene with one object per level, each the single child of the one before. With levels =
// 2 the result is {"objects": [{"children": [{}]}]}. Needs at least one level: the innermost
// closing brace is written in any case, so 0 would give unbalanced text.
std::string nested(int levels) {
    std::string scene = "{\"objects\": [";
    for (int i = 0; i < levels; ++i) {
        scene += i == 0 ? "{" : "\"children\": [{";
    }
    scene += "}";
    for (int i = 1; i < levels; ++i) {
        scene += "]}";
    }
    return scene + "]}";
}

TEST_F(SceneLoaderTest, EveryFaultIsReportedWithItsExactPointer) {
    // Messages are compared word for word, so the ones shared by several cases are kept here once.
    const std::string objectKeys =
        "expected one of the keys of an object (id, name, tag, layer, active, position, rotation, scale, "
        "components, children)";
    const std::string vector3 = "expected a list of 3 finite numbers";
    const std::string badId =
        "expected an id: a non-empty string without \"/\", not starting with \"template:\"";
    const std::string nowhere = "expected the id of an object in this file";
    const std::string door = "/objects/0/components/0/fields";
    // /objects/0 is level 1, so 200 further steps lead to level 201, the first one beyond the
    // limit.
    std::string deepest = "/objects/0";
    for (int i = 0; i < 200; ++i) {
        deepest += "/children/0";
    }

    // Many scenes hold several faults at once, which shows that loading goes on after the first
    // one and collects the rest. Pointers follow JSON Pointer escaping, where "~" becomes "~0" and
    // "/" becomes "~1", so the key "a/b~c" is reported as "a~1b~0c". An empty key leaves two
    // slashes in a row, as in "/objects/0/overrides//Door".
    const std::vector<ErrorCase> cases = {
        {"top-level keys",
         R"({"objects": [], "extra": 1})",
         {{"/extra", "expected one of the keys of a scene file (objects)"}}},
        {"no objects", R"({})", {{"", "expected the key \"objects\""}}},
        {"objects not a list", R"({"objects": {}})", {{"/objects", "expected a list of objects"}}},
        {"object not an object", R"({"objects": [3]})", {{"/objects/0", "expected an object"}}},
        {"object keys, escaped",
         R"({"objects": [{"nmae": "x", "a/b~c": 1}]})",
         {{"/objects/0/nmae", objectKeys}, {"/objects/0/a~1b~0c", objectKeys}}},
        {"object values",
         R"({"objects": [{"name": 3, "tag": null, "layer": 32, "active": "yes", "position": [1, 2],
             "rotation": [0, "a", 0], "scale": [1, 1, 1, 1]}, {"layer": 1.5}, {"children": {}}]})",
         {{"/objects/0/name", "expected a string"},
          {"/objects/0/tag", "expected a string"},
          {"/objects/0/layer", "expected a layer from 0 to 31"},
          {"/objects/0/active", "expected true or false"},
          {"/objects/0/position", vector3},
          {"/objects/0/rotation", vector3},
          {"/objects/0/scale", vector3},
          {"/objects/1/layer", "expected a layer from 0 to 31"},
          {"/objects/2/children", "expected a list of objects"}}},
        {"components",
         R"({"objects": [{"components": [{"type": "Dor"}, {"fields": {}}, {"type": "Marker", "enabled": true},
             {"type": "Door", "enabled": 1, "wat": 0}, 5, {"type": 7}]}]})",
         {{"/objects/0/components/0/type",
           "expected the name of a registered component type (\"Dor\" is not one)"},
          {"/objects/0/components/1", "expected the key \"type\""},
          {"/objects/0/components/2/enabled", "expected no \"enabled\": Marker is not a behaviour"},
          {"/objects/0/components/3/wat", "expected one of the keys of a component (type, enabled, fields)"},
          {"/objects/0/components/3/enabled", "expected true or false"},
          {"/objects/0/components/4",
           "expected a component: {\"type\", optional \"enabled\" and \"fields\"}"},
          {"/objects/0/components/5/type", "expected the name of a registered component type"}}},
        {"unknown fields",
         R"({"objects": [{"components": [{"type": "Door", "fields": {"sped": 1}}, {"type": "Marker", "fields": []}]}]})",
         {{door + "/sped", std::string("expected one of the fields of Door (") + DoorFields + ")"},
          {"/objects/0/components/1/fields", "expected an object of fields"}}},
        {"field values, in a child",
         R"({"objects": [{}, {"children": [{"components": [{"type": "Marker"}, {"type": "Marker"},
             {"type": "Door", "fields": {"stops": [1, 2, 3, "x"], "speed": "fast", "locked": 0}}]}]}]})",
         {{"/objects/1/children/0/components/2/fields/stops/3", "expected a finite number"},
          {"/objects/1/children/0/components/2/fields/speed", "expected a finite number"},
          {"/objects/1/children/0/components/2/fields/locked", "expected true or false"}}},
        {"records",
         R"({"objects": [{"components": [{"type": "Door", "fields": {"wave": {"cnt": 1}, "waves": [{"count": 1.5}]}}]}]})",
         {{door + "/wave/cnt", "expected one of the record's fields (count, delay, spawn)"},
          {door + "/waves/0/count", "expected a whole number from -2147483648 to 2147483647"}}},
        {"references",
         R"({"objects": [{"components": [{"type": "Door", "fields": {"target": "nobody", "health": "plain",
             "waypoints": ["plain", 4]}}]}, {"id": "plain"}]})",
         {{door + "/target", nowhere},
          {door + "/health", "expected the id of an object with a Health (\"plain\" has none)"},
          {door + "/waypoints/1", "expected the id of an object, or null"}}},
        {"references into templates",
         R"({"objects": [{"components": [{"type": "Door", "fields": {"target": "e1/nothing",
             "waypoints": ["p/x", "template:Nope", "template:../x"], "health": "template:Bullet"}}]},
             {"template": "Enemy", "id": "e1"}, {"id": "p"}]})",
         {{door + "/target", nowhere + " (\"nothing\" is not an id in template Enemy)"},
          {door + "/waypoints/0", nowhere + " (\"p\" is not a template instance)"},
          {door + "/waypoints/1", "expected the name of a template (there is no templates/Nope.json)"},
          {door + "/waypoints/2", "expected a template name (letters, digits, space, _ - .)"},
          {door + "/health",
           "expected the id of an object with a Health (template Bullet has none on its root)"}}},
        {"ids",
         R"({"objects": [{"id": "a"}, {"children": [{"id": "a"}]}, {"id": "x/y"}, {"id": ""},
             {"id": "template:Bullet"}, {"id": 4}]})",
         {{"/objects/1/children/0/id",
           "expected an id not used before in this file (\"a\" is already the id of "
           "/objects/0)"},
          {"/objects/2/id", badId},
          {"/objects/3/id", badId},
          {"/objects/4/id", badId},
          {"/objects/5/id", badId}}},
        {"template instances",
         R"({"objects": [{"template": "Nope"}, {"template": "../templates/Enemy"}, {"template": "Enemy", "children": []},
             {"template": "Enemy", "id": "e"}, {"template": "Bullet", "id": "e"}]})",
         {{"/objects/0/template", "expected the name of a template (there is no templates/Nope.json)"},
          {"/objects/1/template", "expected a template name (letters, digits, space, _ - .)"},
          {"/objects/2/children",
           "expected one of the keys of a template instance (template, id, name, tag, layer, active, "
           "position, "
           "rotation, scale, overrides)"},
          {"/objects/4/id",
           "expected an id not used before in this file (\"e\" is already the id of /objects/3)"}}},
        {"overrides",
         R"({"objects": [{"template": "Enemy", "overrides": {"nobody": {}, "": {"Door": {}}, "gun/x": {},
             "gun": {"Door": {"sped": 1, "target": "gun"}, "Health": {}}}}]})",
         {{"/objects/0/overrides/nobody",
           "expected the id of an object in template Enemy, or \"\" for its root"},
          {"/objects/0/overrides//Door", "expected the type of a component on \"Enemy\" (Health)"},
          {"/objects/0/overrides/gun~1x",
           "expected the id of an object in template Enemy, or \"\" for its root "
           "(\"gun\" is not a template instance)"},
          {"/objects/0/overrides/gun/Door/sped",
           std::string("expected one of the fields of Door (") + DoorFields + ")"},
          {"/objects/0/overrides/gun/Health", "expected the type of a component on \"Gun\" (Door)"},
          // Override values name objects of the scene, where "gun" is no id.
          {"/objects/0/overrides/gun/Door/target", nowhere}}},
        {"events",
         R"({"objects": [{"id": "d", "components": [{"type": "Door", "fields": {"onOpen": [
             {"target": "d", "component": "Door", "operation": "Fly"},
             {"target": "d", "component": "Dor", "operation": "Open"},
             {"target": "d", "component": "Door", "operation": "Slam", "argument": "x"},
             {"target": "d", "component": "Door", "operation": "Open", "argument": 1},
             {"target": "nobody", "component": "Door", "operation": "Open"}]}}]}]})",
         {{door + "/onOpen/0/operation", "expected an operation of Door (Open, Slam, Follow)"},
          {door + "/onOpen/1/component", "expected the name of a registered component type"},
          {door + "/onOpen/2/argument", "expected a finite number"},
          {door + "/onOpen/3/argument", "expected no argument: the operation takes none"},
          {door + "/onOpen/4/target", nowhere}}},
        {"keys given twice",
         R"({"objects": [{"name": "a", "components": [{"type": "Door", "fields": {"speed": 1, "speed": 2}}],
             "name": "b"}, {"children": [{}, {"id": "x", "id": "y"}]}]})",
         {{door + "/speed", "expected each key once in an object"},
          {"/objects/0/name", "expected each key once in an object"},
          {"/objects/1/children/1/id", "expected each key once in an object"}}},
        {"nesting beyond the limit",
         nested(201),
         {{deepest, "expected at most 200 levels of nested objects"}}},
    };

    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SceneLoadResult result = loader.loadFile(writeFile(c.scene));
        // A single fault is enough to withhold the whole prototype.
        EXPECT_FALSE(result.prototype);
        // The file name is left out because it is a scratch path that differs from run to run.
        std::vector<std::pair<std::string, std::string>> found;
        found.reserve(result.errors.size());
        for (const ContentError& e : result.errors) {
            found.emplace_back(e.pointer, e.message);
        }
        // Missing, extra and reordered errors all fail here. The order is not always that of the
        // text: in the overrides case the unresolved target comes after the Health fault that is
        // written behind it.
        EXPECT_THAT(found, ElementsAreArray(c.errors));
    }
    // The other side of the limit: 200 levels load, while the last case above is refused at 201.
    EXPECT_TRUE(loader.loadFile(writeFile(nested(200))).prototype);
}

// The duplicate check walks the text once: the JSON library's parse callback rescans the enclosing list
// after every element, which made a list of 300,000 elements take minutes.
TEST(ContentFileTest, AKeyGivenTwiceDeepInALongListIsFoundInOnePass) {
    std::string text = R"({"list": [)";
    constexpr int Count = 300000;
    // Leaves room for one more element, so the faulty one is the last, at index 299999.
    for (int i = 0; i < Count - 1; ++i) {
        text += R"({"a": 1}, )";
    }
    text += R"({"a": 1, "b": [{"c": 1, "c": 2}], "a": 3}]})";
    std::vector<ContentError> errors;
    // A steady clock is not moved by changes to the system time, so the measured span holds.
    const auto started = std::chrono::steady_clock::now();
    const std::optional<Json> document = parseContentText(text, "long.json", errors);
    const auto took = std::chrono::steady_clock::now() - started;
    // Repeated keys are reported through errors, and the parsed document is still returned.
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["list"].size(), static_cast<std::size_t>(Count));
    ASSERT_EQ(errors.size(), 2u);
    // The inner fault comes first because the second "c" stands before the second "a" in the text.
    EXPECT_EQ(errors[0].text(), "long.json: /list/299999/b/0/c: expected each key once in an object");
    EXPECT_EQ(errors[1].text(), "long.json: /list/299999/a: expected each key once in an object");
    EXPECT_LT(took, std::chrono::seconds(20));  // seconds even unoptimised; the quadratic scan took minutes
}

TEST_F(SceneLoaderTest, UnreadableFilesGiveOneErrorForTheWholeFile) {
    const std::filesystem::path broken = writeFile("{\"objects\": [");
    const SceneLoadResult syntax = loader.loadFile(broken);
    EXPECT_FALSE(syntax.prototype);
    ASSERT_EQ(syntax.errors.size(), 1u);
    EXPECT_EQ(syntax.errors[0].file, broken.generic_string());  // outside the content folder: as given
    EXPECT_EQ(syntax.errors[0].pointer, "");
    // The text is 13 bytes long, so byte 14 is one past its end: the parser ran out of input
    // inside the list.
    EXPECT_THAT(syntax.errors[0].message, StartsWith("expected valid JSON; at byte 14: "));
    EXPECT_EQ(syntax.errors[0].text(), broken.generic_string() + ": (root): " + syntax.errors[0].message);

    // 1e400 is beyond the largest double, about 1.8e308. The parser itself rejects it, so the
    // fault is reported for the file and not for the position field.
    const SceneLoadResult overflow =
        loader.loadFile(writeFile(R"({"objects": [{"position": [1e400, 0, 0]}]})"));
    ASSERT_EQ(overflow.errors.size(), 1u);
    EXPECT_THAT(overflow.errors[0].message, HasSubstr("number overflow"));

    // One byte over the limit: 16 * 1024 * 1024 + 1 = 16777217. Spaces alone are no valid JSON
    // either, so this message shows that the size is checked before the text is parsed.
    const SceneLoadResult huge = loader.loadFile(writeFile(std::string(16 * 1024 * 1024 + 1, ' ')));
    ASSERT_EQ(huge.errors.size(), 1u);
    EXPECT_THAT(huge.errors[0].message, StartsWith("expected a file of at most 16 MiB"));

    const SceneLoadResult missing = loader.loadScene("Nope");
    ASSERT_EQ(missing.errors.size(), 1u);
    // For a file in the content folder the reported path starts at that folder's own name, unlike
    // the scratch file above, which is named in full.
    EXPECT_EQ(missing.errors[0].file, "loader/scenes/Nope.json");
}

TEST_F(SceneLoaderTest, NamesThatWouldLeaveTheContentFolderAreRefused) {
    // Covers a step to the parent, both kinds of separator, names starting with a dot and the
    // empty name. A dot is an allowed character, as the message says, yet ".." and ".hidden" are
    // still refused.
    for (const char* name : {"../scenes/Valid", "sub/Valid", "..", ".hidden", "a\\b", ""}) {
        SCOPED_TRACE(name);
        const SceneLoadResult result = loader.loadScene(name);
        EXPECT_FALSE(result.prototype);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].message, "expected a scene name (letters, digits, space, _ - .)");
    }
    EXPECT_TRUE(loader.loadScene("Valid").prototype);
}

TEST_F(SceneLoaderTest, TemplatesThatContainThemselvesAreAnError) {
    const SceneLoader bad(Fixtures / "loader-bad", types);
    const SceneLoadResult result = bad.loadScene("Cycle");
    EXPECT_FALSE(result.prototype);
    ASSERT_EQ(result.errors.size(), 1u);
    // The error belongs to the file that closes the loop: LoopA contains LoopB, and the reference
    // back to LoopA stands in LoopB. The chain repeats the first name at its end to show where the
    // loop starts.
    EXPECT_EQ(
        result.errors[0].text(),
        "loader-bad/templates/LoopB.json: /object/template: expected a template that does not contain itself "
        "(LoopA -> LoopB -> LoopA)");
}

TEST_F(SceneLoaderTest, TheBuildListGivesBuildIndicesAndABadOneIsRefusedWhole) {
    std::vector<ContentError> errors;
    const BuildList good = loader.readBuildList(errors);
    EXPECT_TRUE(errors.empty());
    // A scene's position in this list is its build index: Valid is 0 and Instances is 1.
    EXPECT_THAT(good.scenes, ElementsAre("Valid", "Instances"));
    EXPECT_EQ(good.indexOf("Instances"), 1);
    EXPECT_EQ(good.indexOf("Nope"), std::nullopt);

    const SceneLoader bad(Fixtures / "loader-bad", types);
    // The list is refused whole, so even "Cycle", the acceptable entry at /scenes/0, is not
    // returned. The good read above left errors empty, so the count below belongs to this call.
    EXPECT_TRUE(bad.readBuildList(errors).scenes.empty());
    EXPECT_EQ(errors.size(), 5u);  // listed in full below
}

TEST_F(SceneLoaderTest, ValidateAllChecksEveryFileAndSortsByFile) {
    EXPECT_THAT(loader.validateAll(), ::testing::IsEmpty());

    const SceneLoader bad(Fixtures / "loader-bad", types);
    std::vector<std::string> lines;
    for (const ContentError& e : bad.validateAll()) {
        lines.push_back(e.text());
    }
    const std::string cycle = "expected a template that does not contain itself";
    // The match is ordered: build.json, then scenes, then templates. No line names
    // scenes/Cycle.json, because the loop it runs into is reported against the template that
    // closes it.
    EXPECT_THAT(
        lines,
        ElementsAre(
            "loader-bad/build.json: /extra: expected one of the keys of a build list (scenes)",
            "loader-bad/build.json: /scenes/1: expected a scene not listed before (\"Cycle\" is also "
            "at /scenes/0)",
            "loader-bad/build.json: /scenes/2: expected a scene name (letters, digits, space, _ - .)",
            "loader-bad/build.json: /scenes/3: expected a scene name (letters, digits, space, _ - .)",
            "loader-bad/build.json: /scenes/4: expected a scene with a file (there is no "
            "scenes/Ghost.json)",
            "loader-bad/scenes/bad@name.json: (root): expected a scene name (letters, digits, space, "
            "_ - .) as the file name",
            // LoopB checked on its own meets the loop from its side.
            "loader-bad/templates/LoopA.json: /object/children/0/template: " + cycle +
                " (LoopB -> LoopA -> LoopB)",
            // Found by the scene and by LoopA on its own: listed once.
            "loader-bad/templates/LoopB.json: /object/template: " + cycle + " (LoopA -> LoopB -> LoopA)"));
}

}  // namespace
}  // namespace salvo::testing
