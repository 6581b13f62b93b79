/*
 * Turns a component class into a TypeInfo that can create, clone, inspect and call it without
 * knowing the class. TypeRegistry::add makes the TypeInfo, gives it a factory and a copier that
 * share a pool, and lets the class's own describe fill in fields and operations through
 * TypeBuilder before the type is inserted. An operation is stored as a callable that casts the
 * component back to the class and unpacks its one optional argument from a Value.
 */
#pragma once
// Builds a type's description next to its declaration:
//
//     static void describe(TypeBuilder<Spawner>& type) {
//         type.field("startDelay", &Spawner::startDelay)
//             .operation<&Spawner::SpawnTargets>("SpawnTargets");
//     }
//
// Designer record types (plain structs held in lists) describe themselves the same way with RecordBuilder
// (engine/reflect/RecordBuilder.h).

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/reflect/FieldTraits.h"
#include "engine/reflect/RecordBuilder.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentPool.h"

namespace salvo {

namespace detail {

// A component's field is reached through the described type, so a member of any of its bases (a behaviour
// base, a settings struct it inherits) is found at the right place.
template <class T>
struct ComponentAccess {
    // The void pointer must have been made from a Component*, as the factory in add does. Going
    // back through Component lets the compiler adjust the address if that base does not sit at the
    // start of T.
    static T& of(void* self) { return static_cast<T&>(*static_cast<Component*>(self)); }
};

template <class T>
struct ArgumentOf {
    // The condition depends on T, so it fails only when an operation with an unsupported argument
    // type is compiled.
    static_assert(sizeof(T) == 0,
                  "an operation takes none or one of: bool, int, float, std::string, ObjectRef");
};
template <>
struct ArgumentOf<bool> {
    static constexpr ValueType Type = ValueType::Bool;
    // The result is dereferenced without a check, so the value must already be known to hold a
    // bool. The same holds for the other kinds below.
    static bool from(const Value& v) { return *v.asBool(); }
};
template <>
struct ArgumentOf<int> {
    static constexpr ValueType Type = ValueType::Int;
    static int from(const Value& v) { return *v.asInt(); }
};
template <>
struct ArgumentOf<float> {
    static constexpr ValueType Type = ValueType::Float;
    static float from(const Value& v) { return *v.asFloat(); }
};
template <>
struct ArgumentOf<std::string> {
    static constexpr ValueType Type = ValueType::String;
    static std::string from(const Value& v) { return *v.asString(); }
};
template <>
struct ArgumentOf<ObjectRef> {
    static constexpr ValueType Type = ValueType::Object;
    static ObjectRef from(const Value& v) { return *v.asObject(); }
};

template <class M>
struct MethodOf;
// Matches methods that are not const. References and const are stripped from the parameters, so
// one taking const std::string& finds ArgumentOf<std::string>.
template <class C, class R, class... A>
struct MethodOf<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Arguments = std::tuple<std::remove_cvref_t<A>...>;
};

// Calls with the argument already checked by the caller against OperationInfo::argument.
template <class Owner, auto Method>
RoutineHandle callOperation(Component& component, const Value& argument, const std::string& name) {
    using Info = MethodOf<decltype(Method)>;
    using Arguments = typename Info::Arguments;
    static_assert(std::tuple_size_v<Arguments> <= 1, "an operation takes at most one argument");
    Owner& self = static_cast<Owner&>(component);
    auto call = [&]() -> decltype(auto) {
        if constexpr (std::tuple_size_v<Arguments> == 0) {
            (void)argument;
            return (self.*Method)();
        } else {
            using A = std::tuple_element_t<0, Arguments>;
            return (self.*Method)(ArgumentOf<A>::from(argument));
        }
    };
    // A Routine is started on the component under the operation's name and its handle returned.
    // Any other result is dropped, and the caller gets an empty handle.
    if constexpr (std::is_same_v<typename Info::Result, Routine>) {
        return self.startRoutine(call(), name);
    } else {
        call();
        return {};
    }
}

}  // namespace detail

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Owner is deduced apart from T because a pointer to an inherited member has the base's type,
    // not T's.
    template <class Owner, class F>
    requires std::is_base_of_v<Owner, T> TypeBuilder& field(std::string name, F Owner::*member) {
        FieldInfo info = detail::makeField<detail::ComponentAccess<T>, F>(std::move(name), member);
        // The default is read from a freshly made T, so T's default constructor runs once for each
        // described field, at registration.
        info.defaultValue = FieldTraits<F>::write(T{}.*member);
        info_.fields_.push_back(std::move(info));
        return *this;
    }

    template <auto Method>
    TypeBuilder& operation(const std::string& name) {
        using Info = detail::MethodOf<decltype(Method)>;
        using Arguments = typename Info::Arguments;
        static_assert(std::is_base_of_v<typename Info::Class, T>,
                      "the operation must be a member of the type");
        OperationInfo op;
        op.name = name;
        op.key = &OperationKey<Method>::Tag;
        op.routine = std::is_same_v<typename Info::Result, Routine>;
        // Without a parameter, op.argument keeps its initial value. More than one is refused by
        // the assertion in callOperation, which the lambda below instantiates.
        if constexpr (std::tuple_size_v<Arguments> == 1) {
            op.argument = detail::ArgumentOf<std::tuple_element_t<0, Arguments>>::Type;
        }
        // The name is captured by value because the callable outlives the string passed in.
        op.call = [name](Component& self, const Value& argument) {
            return detail::callOperation<typename Info::Class, Method>(self, argument, name);
        };
        info_.operations_.push_back(std::move(op));
        return *this;
    }

  private:
    TypeInfo& info_;
};

template <class T, class Base>
const TypeInfo& TypeRegistry::add(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    static_assert(std::is_copy_constructible_v<T>, "template copies need a copy constructor");
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>);
        // A base must be added before the types derived from it; otherwise registration throws.
        base = find<Base>();
        if (base == nullptr) {
            throw std::logic_error("type " + name + ": its base type is not registered");
        }
    }
    auto info =
        std::make_unique<TypeInfo>(name, std::type_index(typeid(T)), base, std::is_base_of_v<Behaviour, T>);
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        info->frameHooks_ = frameHooksOf<T>();
    }
    // The closures below keep this address. Moving the unique_ptr into insert leaves the TypeInfo
    // where it is, but it must live as long as they are used.
    TypeInfo* raw = info.get();
    // The type's components share a pool: the factory and the copier each hold a share of it.
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "a component needs no more than the heap's alignment");
    const auto pool = std::make_shared<ComponentPool::Owner>(ComponentPool::blockFor(sizeof(T)));
    info->create_ = [raw, pool]() -> std::unique_ptr<Component> {
        std::unique_ptr<T> component(new (pool->pool()) T());
        component->type_ = raw;
        // Passed as a Component address, the form ComponentAccess::of expects.
        raw->labelEvents(static_cast<void*>(static_cast<Component*>(component.get())));
        return component;
    };
    info->clone_ = [raw, pool](const Component& original) -> std::unique_ptr<Component> {
        // The cast is unchecked: the original must be a T, and one of a derived class would be cut
        // down to its T part.
        std::unique_ptr<T> component(new (pool->pool()) T(static_cast<const T&>(original)));
        component->type_ = raw;
        return component;
    };
    TypeBuilder<T> builder(*info);
    // Runs before insert, so the fields and operations are in place when the type joins the
    // registry.
    T::describe(builder);
    return insert(std::move(info));
}

}  // namespace salvo
