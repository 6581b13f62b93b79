#pragma once
// Objects parsed from a scene or template file but not yet in a world. Their references point at other
// prototype objects by position (local ids); placing the prototype in a world remaps them to the new
// objects. Templates referenced by a scene travel inside it as asset objects, kept hidden for copies.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace salvo {

struct PrototypeObject {
    std::string id;  // as written in the file; empty when the file gave none
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool asset = false;  // a template kept for copies: never active, outside every lookup
    Vector3 position{0.f, 0.f, 0.f};
    Quaternion rotation = Quaternion::identity();
    Vector3 scale{1.f, 1.f, 1.f};
    int parent = -1;  // position of the parent in the prototype; parents always come before children
    std::vector<std::unique_ptr<Component>> components;
};

struct Prototype {
    std::vector<PrototypeObject> objects;

    Prototype() = default;
    Prototype(Prototype&&) = default;
    Prototype& operator=(Prototype&&) = default;

    // Appends a copy of another prototype (components cloned, its local references shifted to their new
    // positions), with its roots placed under the given parent (-1: as roots). Returns the position of
    // the first appended object.
    int append(const Prototype& other, int parent = -1);
};

// A local reference to the object at a position of a prototype, or to a component on it.
ObjectRef localObjectRef(std::uint32_t objectIndex, const char* label = nullptr);

}  // namespace salvo
