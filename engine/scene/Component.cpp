/*
 * Allocates components on the heap or in a pool, makes and copies them through their reflected
 * type, and leads from a component to its object, world and frame pool. Both forms of operator new
 * record the block's origin ahead of the object, and operator delete steps back to that record to
 * decide where the memory goes. The scene accessors go through the engine pointer, which is null
 * while a component is unplaced.
 */
#include "engine/scene/Component.h"

#include <cstddef>
#include <new>
#include <stdexcept>

#include "engine/reflect/TypeInfo.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/ComponentPool.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

void throwMissing(const char* label) {
    throw MissingReference(label != nullptr ? std::string("'") + label + "' is not set or was destroyed"
                                            : std::string("the reference is empty or was destroyed"));
}

std::unique_ptr<Component> makeComponent(const TypeInfo& type) {
    return type.factory()();
}

std::unique_ptr<Component> copyComponent(const Component& original) {
    return original.typeInfo().copier()(original);
}

namespace {

// In front of every component: the pool it was made in, null for the heap. Two words, so that the object
// keeps the heap's alignment.
constexpr std::size_t Front = 2 * sizeof(void*);

// With 8-byte pointers, a block at 0x1000 yields an object at 0x1010. frontOf undoes exactly this
// step, so the two must change together.
void* placeAfterFront(void* block, ComponentPool* pool) {
    new (block) ComponentPool*(pool);
    return static_cast<std::byte*>(block) + Front;
}

void* frontOf(void* component) {
    return static_cast<std::byte*>(component) - Front;
}

}  // namespace

void* Component::operator new(std::size_t size) {
    return placeAfterFront(::operator new(size + Front), nullptr);
}

void* Component::operator new(std::size_t size, ComponentPool& pool) {
    // The front counts too: a 40-byte component needs 56 bytes with 8-byte pointers. A larger one
    // would run into the neighbouring block.
    if (size + Front > pool.blockSize()) {
        throw std::logic_error("a component too large for its type's pool");
    }
    return placeAfterFront(pool.allocate(), &pool);
}

void Component::operator delete(void* component) {
    if (component == nullptr) {
        return;
    }
    void* block = frontOf(component);
    // The object's destructor has already run, but the front lies outside the object and is still
    // readable.
    ComponentPool* pool = *std::launder(static_cast<ComponentPool**>(block));
    if (pool != nullptr) {
        pool->deallocate(block);
    } else {
        ::operator delete(block);
    }
}

void Component::operator delete(void* component, ComponentPool& pool) {
    pool.deallocate(frontOf(component));
}

World& Component::world() const {
    return engine_->world();
}

GameObject& Component::gameObject() const {
    // An unplaced component and an owner id that no longer resolves end in the same exception,
    // which transform() passes on.
    GameObject* owner = engine_ != nullptr ? engine_->world().object(owner_) : nullptr;
    if (owner == nullptr) {
        throw MissingReference("the component is not on a scene object");
    }
    return *owner;
}

ObjectRef Component::object() const {
    return ObjectRef(&engine_->world(), owner_);
}

Transform& Component::transform() const {
    return gameObject().transform();
}

FramePool* framePoolOf(const Component& component) {
    return component.placed() ? &component.engine().routines().framePool() : nullptr;
}

}  // namespace salvo
