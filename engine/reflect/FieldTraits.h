/*
 * Maps each supported C++ field type to a type name, a checked JSON reader, a JSON writer and a
 * visitor for the handles inside it. Code that handles a field picks the specialisation at compile
 * time, and lists recurse into the one for their items. A read that returns false has already
 * reported why through the FieldReader. The reads defined here, and the vector and reference
 * readers they call, leave the target as it was on failure.
 */
#pragma once
// How each kind of designer field reads from scene data, writes for debugging, and shows its handles.
// A new field type (an asset reference, a designer record) gets its own specialisation or describe().

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/FieldReader.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"

namespace salvo {

// Has no general definition, so using a field type without a specialisation fails to compile
// instead of misbehaving at run time.
template <class T>
struct FieldTraits;

// Satisfied when FieldTraits<T> is a complete type with a static name() callable without
// arguments; read, write and visit are not checked here.
template <class T>
concept Reflected = requires {
    typename FieldTraits<T>;
    FieldTraits<T>::name();
};

// Strict about the JSON type: 0 and 1 are numbers and are refused.
template <>
struct FieldTraits<bool> {
    static std::string name() { return "bool"; }
    static bool read(const Json& data, bool& out, FieldReader& reader) {
        if (!data.is_boolean()) {
            reader.expected("true or false");
            return false;
        }
        out = data.get<bool>();
        return true;
    }
    static Json write(const bool& value) { return value; }
    // Plain values hold no handles, so there is nothing to visit. The function still has to exist
    // because generic code, such as the list visitor below, calls visit for whatever type it
    // holds.
    static void visit(bool&, RefVisitor&) {}
};

template <>
struct FieldTraits<int> {
    static std::string name() { return "int"; }
    static bool read(const Json& data, int& out, FieldReader& reader) {
        constexpr long long Low = std::numeric_limits<int>::min();
        constexpr long long High = std::numeric_limits<int>::max();
        // The JSON library stores non-negative whole numbers it parses as unsigned, so they are
        // compared as unsigned. 3000000000 fails here, and the next branch excludes unsigned
        // values, so it ends in the error.
        if (data.is_number_unsigned() &&
            data.get<unsigned long long>() <= static_cast<unsigned long long>(High)) {
            out = static_cast<int>(data.get<unsigned long long>());
            return true;
        }
        // is_number_integer() is also true for unsigned values. Without the exclusion,
        // 18446744073709551615 would turn into -1 as a long long and pass. A number written as 2.0
        // is floating point and matches neither branch.
        if (data.is_number_integer() && !data.is_number_unsigned() && data.get<long long>() >= Low &&
            data.get<long long>() <= High) {
            out = static_cast<int>(data.get<long long>());
            return true;
        }
        reader.expected("a whole number from -2147483648 to 2147483647");
        return false;
    }
    static Json write(const int& value) { return value; }
    static void visit(int&, RefVisitor&) {}
};

template <>
struct FieldTraits<float> {
    static std::string name() { return "float"; }
    static bool read(const Json& data, float& out, FieldReader& reader) {
        // Whole numbers are accepted too, so 3 reads as 3.0f. Comparing as a double refuses values
        // such as 1e39 before they are narrowed.
        if (!data.is_number() || !std::isfinite(data.get<double>()) ||
            std::abs(data.get<double>()) > std::numeric_limits<float>::max()) {
            reader.expected("a finite number");
            return false;
        }
        out = data.get<float>();
        return true;
    }
    static Json write(const float& value) { return value; }
    static void visit(float&, RefVisitor&) {}
};

template <>
struct FieldTraits<std::string> {
    static std::string name() { return "string"; }
    static bool read(const Json& data, std::string& out, FieldReader& reader) {
        if (!data.is_string()) {
            reader.expected("a string");
            return false;
        }
        out = data.get<std::string>();
        return true;
    }
    static Json write(const std::string& value) { return value; }
    static void visit(std::string&, RefVisitor&) {}
};

bool readVector3(const Json& data, Vector3& out, FieldReader& reader);

template <>
struct FieldTraits<Vector3> {
    static std::string name() { return "vector3"; }
    static bool read(const Json& data, Vector3& out, FieldReader& reader) {
        return readVector3(data, out, reader);
    }
    static Json write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
    static void visit(Vector3&, RefVisitor&) {}
};

// Rotations are written as Euler angles in degrees, the way a designer types them.
template <>
struct FieldTraits<Quaternion> {
    static std::string name() { return "rotation"; }
    static bool read(const Json& data, Quaternion& out, FieldReader& reader) {
        Vector3 euler;
        // Reads into a temporary, so a malformed list leaves the rotation unchanged.
        if (!readVector3(data, euler, reader)) {
            return false;
        }
        out = Quaternion::euler(euler);
        return true;
    }
    // The angles are worked out from the quaternion alone. Several triples can describe one
    // rotation, so they may differ from those that were typed.
    static Json write(const Quaternion& q) { return FieldTraits<Vector3>::write(q.eulerAngles()); }
    static void visit(Quaternion&, RefVisitor&) {}
};

bool readObjectRef(const Json& data, ObjectRef& out, FieldReader& reader);
// Written as the path of what they reach ("Soldier 1/Head"), or null.
Json writeObjectRef(const ObjectRef& ref);
// A null type means that the field's component type is not registered; then only a JSON null can
// be read.
bool readComponentRef(const Json& data, ComponentRefBase& out, const TypeInfo* type, FieldReader& reader);
Json writeComponentRef(const ComponentRefBase& ref);

// An object reference is the referenced object's id in the file, or null for none.
template <>
struct FieldTraits<ObjectRef> {
    static std::string name() { return "object"; }
    static bool read(const Json& data, ObjectRef& out, FieldReader& reader) {
        return readObjectRef(data, out, reader);
    }
    static Json write(const ObjectRef& ref) { return writeObjectRef(ref); }
    // The visitor gets the handle itself, not a copy, so it can relabel it or point it at another
    // object.
    static void visit(ObjectRef& ref, RefVisitor& visitor) { visitor.visit(ref); }
};

// A component reference is an object id too: it names the first component of the field's type there.
template <class T>
struct FieldTraits<Ref<T>> {
    static std::string name() { return "component"; }
    static bool read(const Json& data, Ref<T>& out, FieldReader& reader) {
        // The type is looked up in the reader's registry at each read, and the shared function
        // works on the base class of Ref<T>, so its logic exists once for all component types.
        return readComponentRef(data, out, reader.registry().template find<T>(), reader);
    }
    static Json write(const Ref<T>& ref) { return writeComponentRef(ref); }
    static void visit(Ref<T>& ref, RefVisitor& visitor) { visitor.visit(ref); }
};

template <class T>
struct FieldTraits<List<T>> {
    static std::string name() { return "list of " + FieldTraits<T>::name(); }
    // Replaces the list as a whole or not at all. For a list of int, [1, "x", 2] reports index 1,
    // still reads the 2, then returns false and leaves out as it was. An empty array is valid and
    // empties the list.
    static bool read(const Json& data, List<T>& out, FieldReader& reader) {
        if (!data.is_array()) {
            reader.expected("a list");
            return false;
        }
        List<T> items;
        items.reserve(data.size());
        bool ok = true;
        for (std::size_t i = 0; i < data.size(); ++i) {
            // Lives for one pass of the loop, so the reader has left index i before it enters i +
            // 1.
            ReaderScope scope(reader, i);
            // Value-initialised, so a record item starts from its defaults and keeps them for keys
            // the data omits.
            T item{};
            ok = FieldTraits<T>::read(data[i], item, reader) && ok;
            items.push_back(std::move(item));
        }
        if (ok) {
            out = std::move(items);
        }
        return ok;
    }
    static Json write(const List<T>& items) {
        Json list = Json::array();
        for (const T& item : items) {
            list.push_back(FieldTraits<T>::write(item));
        }
        return list;
    }
    // Items are visited by reference, so changes a visitor makes reach the stored handles, through
    // nested lists as well.
    static void visit(List<T>& items, RefVisitor& visitor) {
        for (T& item : items) {
            FieldTraits<T>::visit(item, visitor);
        }
    }
};

}  // namespace salvo
