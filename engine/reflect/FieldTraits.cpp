/*
 * Holds the parts of field reading and writing that need no template: vectors, references and
 * whole records. Each reader checks the JSON first, reports a mismatch through the FieldReader and
 * returns false. Vectors and references are assigned only on success, whereas a record is filled
 * field by field.
 */
#include "engine/reflect/FieldTraits.h"

#include "engine/reflect/RecordBuilder.h"

namespace salvo {

bool readVector3(const Json& data, Vector3& out, FieldReader& reader) {
    bool ok = data.is_array() && data.size() == 3;
    // The range is tested in double before narrowing, so 1e39, finite as a double but too large
    // for a float, is refused.
    for (std::size_t i = 0; ok && i < 3; ++i) {
        ok = data[i].is_number() && std::isfinite(data[i].get<double>()) &&
             std::abs(data[i].get<double>()) <= std::numeric_limits<float>::max();
    }
    if (!ok) {
        reader.expected("a list of 3 finite numbers");
        return false;
    }
    out = Vector3{data[0].get<float>(), data[1].get<float>(), data[2].get<float>()};
    return true;
}

bool readObjectRef(const Json& data, ObjectRef& out, FieldReader& reader) {
    if (data.is_null()) {
        out = ObjectRef();
        return true;
    }
    if (!data.is_string()) {
        reader.expected("the id of an object, or null");
        return false;
    }
    // The field's name goes on the handle once the whole field has been read.
    std::optional<ObjectRef> found = reader.object(data.get<std::string>());
    if (found) {
        out = *found;
    }
    return found.has_value();
}

Json writeObjectRef(const ObjectRef& ref) {
    const std::string path = ref.path();
    return !path.empty() ? Json(path) : Json(nullptr);
}

bool readComponentRef(const Json& data, ComponentRefBase& out, const TypeInfo* type, FieldReader& reader) {
    // Null is handled before the type check, so an empty reference loads even if the component
    // type is not registered.
    if (data.is_null()) {
        out.rebind(nullptr, {});
        return true;
    }
    if (type == nullptr) {
        reader.expected("nothing: the field's component type is not registered");
        return false;
    }
    if (!data.is_string()) {
        reader.expected("the id of an object with a " + type->name() + ", or null");
        return false;
    }
    std::optional<ComponentRefBase> found = reader.component(data.get<std::string>(), *type);
    if (found) {
        out = *found;
    }
    return found.has_value();
}

Json writeComponentRef(const ComponentRefBase& ref) {
    const std::string path = ref.ownerPath();
    return !path.empty() ? Json(path) : Json(nullptr);
}

// Fields are written straight into self, so after a failure the valid ones have already been
// stored. Keys absent from the data leave their members untouched.
bool readRecord(const std::vector<FieldInfo>& fields, void* self, const Json& data, FieldReader& reader) {
    if (!data.is_object()) {
        reader.expected("an object of fields");
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : data.items()) {
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : fields) {
            if (f.name == key) {
                field = &f;
            }
        }
        // Opened before the unknown-key check so that this error, too, is reported at the key
        // itself.
        ReaderScope scope(reader, key);
        if (field == nullptr) {
            std::string known;
            for (const FieldInfo& f : fields) {
                known += (known.empty() ? "" : ", ") + f.name;
            }
            reader.expected("one of the record's fields (" + known + ")");
            ok = false;
            continue;
        }
        // The read stands first because && short-circuits: with ok in front, one bad field would
        // keep later ones from being read and reported.
        ok = field->read(self, value, reader) && ok;
    }
    return ok;
}

// Json is an ordered type, so the keys come out in the order the fields were described.
Json writeRecord(const std::vector<FieldInfo>& fields, const void* self) {
    Json out = Json::object();
    for (const FieldInfo& f : fields) {
        out[f.name] = f.write(self);
    }
    return out;
}

}  // namespace salvo
