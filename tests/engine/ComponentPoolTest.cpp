#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentPool.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo::testing {
namespace {

// A behaviour whose Component part is not at the start of the object: deleting it through Component must
// hand back the block it was made in.
class Tagged {
  public:
    virtual ~Tagged() = default;
    std::int64_t tag = 0;
};

class Mixed : public Tagged, public Behaviour {
  public:
    int value = 0;
    std::int64_t pad[5] = {};

    static void describe(TypeBuilder<Mixed>& type) { type.field("value", &Mixed::value); }
};

class Small : public Component {
  public:
    std::int32_t value = 0;

    static void describe(TypeBuilder<Small>&) {}
};

// Components made from their type's pool keep apart whatever the order they are made, copied and
// deleted in: no two share memory, and a freed block serves the next one whole.
TEST(ComponentPool, ComponentsOfATypeKeepTheirValuesThroughChurn) {
    TypeRegistry types;
    const TypeInfo& mixedType = types.add<Mixed>("Mixed");
    const TypeInfo& smallType = types.add<Small>("Small");
    std::vector<std::unique_ptr<Component>> made;
    for (int i = 0; i < 600; ++i) {
        made.push_back(makeComponent(i % 3 == 0 ? smallType : mixedType));
        if (auto* mixed = dynamic_cast<Mixed*>(made.back().get())) {
            ASSERT_NE(static_cast<void*>(mixed), static_cast<void*>(made.back().get()));
            mixed->tag = i;
            mixed->value = -i;
            mixed->pad[4] = i;
        } else {
            static_cast<Small&>(*made.back()).value = i;
        }
    }
    // Every other one goes, and copies of the ones left take their places.
    for (std::size_t i = 0; i < made.size(); i += 2) {
        made[i].reset();
    }
    for (std::size_t i = 0; i < made.size(); i += 2) {
        made[i] = copyComponent(*made[i + 1]);
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        const int origin = static_cast<int>(i % 2 == 0 ? i + 1 : i);
        if (const auto* mixed = dynamic_cast<const Mixed*>(made[i].get())) {
            EXPECT_EQ(mixed->value, -origin) << i;
            EXPECT_EQ(mixed->pad[4], origin) << i;
            EXPECT_EQ(&mixed->typeInfo(), &mixedType);
        } else {
            EXPECT_EQ(static_cast<const Small&>(*made[i]).value, origin) << i;
        }
    }
}

// A parsed scene can hold components after their types are gone; their pool goes with the last of them.
TEST(ComponentPool, ComponentsOutliveTheirTypes) {
    std::vector<std::unique_ptr<Component>> kept;
    {
        TypeRegistry types;
        const TypeInfo& type = types.add<Mixed>("Mixed");
        for (int i = 0; i < 10; ++i) {
            kept.push_back(makeComponent(type));
            static_cast<Mixed&>(*kept.back()).value = i;
        }
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(static_cast<const Mixed&>(*kept[static_cast<std::size_t>(i)]).value, i);
    }
    kept.clear();  // the leak checker of the sanitized run sees the pool go here
}

// One made on the heap, as engine code may, goes back to the heap.
TEST(ComponentPool, AComponentMadeOnTheHeapIsDeletedThere) {
    std::unique_ptr<Component> plain = std::make_unique<Mixed>();
    static_cast<Mixed&>(*plain).value = 3;
    EXPECT_EQ(static_cast<const Mixed&>(*plain).value, 3);
    plain.reset();
}

// A constructor that throws hands its block back.
struct Throws : Component {
    Throws() { throw std::runtime_error("no"); }
    Throws(const Throws&) = default;
    static void describe(TypeBuilder<Throws>&) {}
};

TEST(ComponentPool, AThrowingConstructorLeavesThePoolWhole) {
    TypeRegistry types;
    const TypeInfo& type = types.add<Throws>("Throws");
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(makeComponent(type), std::runtime_error);
    }
}

}  // namespace
}  // namespace salvo::testing
