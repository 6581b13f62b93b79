/*
 * Turns one parsed JSON document into the prototype and id table of a ParsedFile, in two passes.
 * The first walks the objects recursively, adding objects, ids and components and copying in
 * templates obtained from the ContentLoad, while field values are queued in pending_. The second,
 * readPending(), reads those values once the file's ids are known, and references in them are
 * answered by object() and component(). ReaderScope keeps pointer_ at the value being read, which
 * is where expected() reports a fault. A fault does not end the reading, so one load can report
 * many.
 */
#include "engine/content/PrototypeBuilder.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/content/ContentName.h"
#include "engine/reflect/FieldTraits.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Behaviour.h"

namespace salvo {

namespace {

// Marks a reference to a template rather than to an object of the file. isValidId() refuses ids
// that start with it, so a reference cannot mean both.
constexpr std::string_view TemplatePrefix = "template:";

const std::vector<std::string_view> ObjectKeys = {"id",       "name",     "tag",   "layer",      "active",
                                                  "position", "rotation", "scale", "components", "children"};
// No "components" or "children" here: an instance takes both from its template, and "overrides"
// can change fields of components that exist but not add new ones.
const std::vector<std::string_view> InstanceKeys = {"template", "id",       "name",     "tag",   "layer",
                                                    "active",   "position", "rotation", "scale", "overrides"};
const std::vector<std::string_view> ComponentKeys = {"type", "enabled", "fields"};

template <class Range>
std::string joined(const Range& items, std::string_view separator = ", ") {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) {
            text += separator;
        }
        text += item;
    }
    return text;
}

// Designer text inside an error line, quoted and escaped so that no line break or quote can garble it.
std::string jsonText(std::string_view text) {
    return Json(std::string(text)).dump();
}

std::string fieldNames(const TypeInfo& type) {
    std::vector<std::string> names;
    for (const FieldInfo* field : type.allFields()) {
        names.push_back(field->name);
    }
    return names.empty() ? std::string("it has none") : joined(names);
}

// The slash separates the steps of an id path, and the empty string is the override key for a
// template's root, so neither can be part of an id or stand as one.
bool isValidId(const std::string& id) {
    return !id.empty() && id.find('/') == std::string::npos && !id.starts_with(TemplatePrefix);
}

// Tells callers how to word a failure: at the top a plain message is enough and why is left out,
// deeper down why is added, and for a broken template nothing is reported.
struct PathMiss {
    bool atTop = true;    // the first step already named nothing
    bool broken = false;  // the path runs into a template that could not be read
    std::string why;
};

// An id path ("e1", "e1/gun", "squad/e1/gun") in a file, as a position in that file's prototype.
std::optional<std::uint32_t> findPath(const ParsedFile& file, std::string_view path, PathMiss& miss) {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const auto it = file.ids.find(head);
    if (it == file.ids.end()) {
        miss.why = fmt::format("{} is not an id in template {}", jsonText(head), file.templateName);
        return std::nullopt;
    }
    const ParsedFile::Entry& entry = it->second;
    if (slash == std::string_view::npos) {
        return entry.index;
    }
    miss.atTop = false;
    if (entry.broken) {
        miss.broken = true;
        return std::nullopt;
    }
    if (entry.instanceOf == nullptr) {
        miss.why = fmt::format("{} is not a template instance", jsonText(head));
        return std::nullopt;
    }
    // The rest of the path is looked up among the template's own ids, giving a position relative
    // to its root. For "squad/e1/gun" with squad at 10 here, e1 at 2 in its template and gun at 1
    // in the next, the result is 10 + (2 + 1) = 13. The recursion ends because a template that
    // would contain itself is never recorded as instanceOf.
    const std::optional<std::uint32_t> inner = findPath(*entry.instanceOf, path.substr(slash + 1), miss);
    if (!inner) {
        return std::nullopt;
    }
    // An instance's objects sit in one block starting at its root, in the template's own order.
    return entry.index + *inner;
}

}  // namespace

PrototypeBuilder::PrototypeBuilder(ContentLoad& load, ParsedFile& out, const Json& document)
    : load_(load), out_(out), document_(document) {}

const TypeRegistry& PrototypeBuilder::registry() const {
    return load_.types();
}

// Uses pointer_ as it stands, so the call belongs inside the ReaderScope of the value or key at
// fault.
void PrototypeBuilder::expected(std::string_view what) {
    load_.report({out_.file, pointer_.text(), "expected " + std::string(what)});
}

void PrototypeBuilder::readScene() {
    if (!document_.is_object()) {
        expected("an object: {\"objects\": [...]}");
        return;
    }
    checkKeys(document_, {"objects"}, "a scene file");
    const auto objects = document_.find("objects");
    if (objects == document_.end()) {
        expected("the key \"objects\"");
        return;
    }
    {
        ReaderScope scope(*this, "objects");
        if (!objects->is_array()) {
            expected("a list of objects");
        } else {
            for (std::size_t i = 0; i < objects->size(); ++i) {
                ReaderScope item(*this, i);
                readObject((*objects)[i], -1);
            }
        }
    }
    // Must follow the whole object list, so that forward references find their ids, and the
    // closing of the scopes above, since it replaces pointer_ outright.
    readPending();
}

// The object is the first one added, so it lands at position 0, with its descendants after it. The
// template's field values are read before this returns, so an instance copies finished components
// and its overrides are applied on top.
void PrototypeBuilder::readTemplate() {
    if (!document_.is_object()) {
        expected("an object: {\"object\": {...}}");
        return;
    }
    checkKeys(document_, {"object"}, "a template file");
    const auto object = document_.find("object");
    if (object == document_.end()) {
        expected("the key \"object\"");
        return;
    }
    {
        ReaderScope scope(*this, "object");
        readObject(*object, -1);
    }
    readPending();
}

// Reports unknown keys but does not stop the caller, which goes on with the keys it knows. data
// must be an object, because it.key() throws for other JSON values.
void PrototypeBuilder::checkKeys(const Json& data, const std::vector<std::string_view>& known,
                                 std::string_view what) {
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            ReaderScope scope(*this, it.key());
            expected(fmt::format("one of the keys of {} ({})", what, joined(known)));
        }
    }
}

// Returns a position rather than a reference: a later push_back may move the objects, which would
// leave a held reference dangling.
std::uint32_t PrototypeBuilder::addObject(int parent) {
    PrototypeObject object;
    object.parent = parent;
    out_.prototype.objects.push_back(std::move(object));
    return static_cast<std::uint32_t>(out_.prototype.objects.size() - 1);
}

void PrototypeBuilder::readObject(const Json& data, int parent) {
    if (!data.is_object()) {
        expected("an object");
        return;
    }
    // The count lives in the load, so a template read in the middle of a scene adds to the depth
    // of the object that uses it.
    if (!load_.enterObject()) {
        expected(fmt::format("at most {} levels of nested objects", ContentLoad::MaxNesting));
        return;
    }
    // Gives the level back on each return below, including the one through readInstance(). It is
    // declared after the check so that a refused level is not given back.
    struct Leave {
        ContentLoad& load;
        ~Leave() { load.leaveObject(); }
    } leave{load_};

    if (data.contains("template")) {
        readInstance(data, parent);
        return;
    }
    checkKeys(data, ObjectKeys, "an object");
    // An object is added before its children, so parents come first. A root with children A and B,
    // where A has a child C, yields root 0, A 1, C 2, B 3, with parents -1, 0, 1, 0.
    const std::uint32_t index = addObject(parent);
    readId(data, index, nullptr, false);
    readProperties(data, index);
    // Relies on readId() having run: an object with id "e1" and no name is called "e1".
    if (!data.contains("name")) {
        PrototypeObject& made = out_.prototype.objects[index];
        made.name = made.id.empty() ? std::string("GameObject") : made.id;
    }
    if (const auto components = data.find("components"); components != data.end()) {
        ReaderScope scope(*this, "components");
        if (!components->is_array()) {
            expected("a list of components");
        } else {
            for (std::size_t i = 0; i < components->size(); ++i) {
                ReaderScope item(*this, i);
                readComponent((*components)[i], index);
            }
        }
    }
    if (const auto children = data.find("children"); children != data.end()) {
        ReaderScope scope(*this, "children");
        if (!children->is_array()) {
            expected("a list of objects");
        } else {
            for (std::size_t i = 0; i < children->size(); ++i) {
                ReaderScope item(*this, i);
                readObject((*children)[i], static_cast<int>(index));
            }
        }
    }
}

void PrototypeBuilder::readInstance(const Json& data, int parent) {
    checkKeys(data, InstanceKeys, "a template instance");
    const ParsedFile* from = nullptr;
    {
        ReaderScope scope(*this, "template");
        const Json& name = *data.find("template");
        if (!name.is_string() || !isContentName(name.get_ref<const std::string&>())) {
            expected(TemplateNameRule);
        } else {
            const std::string& text = name.get_ref<const std::string&>();
            from = load_.templateFile(text);
            if (from == nullptr) {
                expected(fmt::format("the name of a template (there is no templates/{}.json)", text));
            } else if (from->reading) {
                // The chain holds the templates being read, outermost first. If it is A, B, C and
                // C places B, the part from B on is kept and B is added again, giving "B -> C ->
                // B".
                const std::vector<std::string>& chain = load_.templateChain();
                const auto first = std::find(chain.begin(), chain.end(), text);
                std::vector<std::string> loop(first, chain.end());
                loop.push_back(text);
                expected(fmt::format("a template that does not contain itself ({})", joined(loop, " -> ")));
                from = nullptr;
            }
        }
    }
    // A stand-in object keeps the positions of the objects after a template that could not be read.
    const bool broken = from == nullptr || from->prototype.objects.empty();
    // append() returns the position of the copied root. The ids inside the template do not join
    // this file's table; they are reached through the instance's own id, which is why the entry
    // records the template.
    const std::uint32_t index =
        broken ? addObject(parent)
               : static_cast<std::uint32_t>(out_.prototype.append(from->prototype, parent));
    readId(data, index, broken ? nullptr : from, broken);
    // Comes after the copy so that values written on the instance replace those of the template;
    // keys left out keep the template's values.
    readProperties(data, index);
    if (const auto overrides = data.find("overrides"); overrides != data.end() && !broken) {
        ReaderScope scope(*this, "overrides");
        readOverrides(*overrides, *from, index);
    }
}

void PrototypeBuilder::readId(const Json& data, std::uint32_t index, const ParsedFile* instanceOf,
                              bool broken) {
    const auto id = data.find("id");
    if (id == data.end()) {
        return;
    }
    // Taken before the scope below adds "id", so a duplicate is told "/objects/1" rather than
    // "/objects/1/id".
    const std::string objectPointer = pointer_.text();
    ReaderScope scope(*this, "id");
    if (!id->is_string() || !isValidId(id->get_ref<const std::string&>())) {
        expected("an id: a non-empty string without \"/\", not starting with \"template:\"");
        return;
    }
    const std::string& text = id->get_ref<const std::string&>();
    // The first holder keeps the id. The later object stays in the prototype but cannot be reached
    // by that name.
    if (const auto seen = out_.ids.find(text); seen != out_.ids.end()) {
        expected(fmt::format("an id not used before in this file ({} is already the id of {})",
                             jsonText(text), seen->second.pointer));
        return;
    }
    out_.ids.emplace(text, ParsedFile::Entry{index, instanceOf, broken, objectPointer});
    out_.prototype.objects[index].id = text;
}

void PrototypeBuilder::readProperties(const Json& data, std::uint32_t index) {
    // Nothing is added to the prototype here, so the reference stays valid.
    PrototypeObject& object = out_.prototype.objects[index];
    if (const auto name = data.find("name"); name != data.end()) {
        ReaderScope scope(*this, "name");
        FieldTraits<std::string>::read(*name, object.name, *this);
    }
    if (const auto tag = data.find("tag"); tag != data.end()) {
        ReaderScope scope(*this, "tag");
        FieldTraits<std::string>::read(*tag, object.tag, *this);
    }
    // is_number_integer() is false for a number written with a decimal point, so 3.0 is refused
    // just as 32 is; the object then keeps the layer it had.
    if (const auto layer = data.find("layer"); layer != data.end()) {
        ReaderScope scope(*this, "layer");
        // Unsigned values beyond the range wrap to negative here and are refused all the same.
        if (!layer->is_number_integer() || layer->get<long long>() < 0 || layer->get<long long>() > 31) {
            expected("a layer from 0 to 31");
        } else {
            object.layer = static_cast<int>(layer->get<long long>());
        }
    }
    if (const auto active = data.find("active"); active != data.end()) {
        ReaderScope scope(*this, "active");
        FieldTraits<bool>::read(*active, object.active, *this);
    }
    if (const auto position = data.find("position"); position != data.end()) {
        ReaderScope scope(*this, "position");
        readVector3(*position, object.position, *this);
    }
    if (const auto rotation = data.find("rotation"); rotation != data.end()) {
        ReaderScope scope(*this, "rotation");
        FieldTraits<Quaternion>::read(*rotation, object.rotation, *this);
    }
    if (const auto scale = data.find("scale"); scale != data.end()) {
        ReaderScope scope(*this, "scale");
        readVector3(*scale, object.scale, *this);
    }
}

void PrototypeBuilder::readComponent(const Json& data, std::uint32_t object) {
    if (!data.is_object()) {
        expected("a component: {\"type\", optional \"enabled\" and \"fields\"}");
        return;
    }
    checkKeys(data, ComponentKeys, "a component");
    const auto typeName = data.find("type");
    if (typeName == data.end()) {
        expected("the key \"type\"");
        return;
    }
    const TypeInfo* type = nullptr;
    {
        ReaderScope scope(*this, "type");
        if (typeName->is_string()) {
            type = registry().find(typeName->get_ref<const std::string&>());
        }
        if (type == nullptr) {
            expected(typeName->is_string()
                         ? fmt::format("the name of a registered component type ({} is not one)",
                                       jsonText(typeName->get_ref<const std::string&>()))
                         : std::string("the name of a registered component type"));
            return;
        }
    }
    std::unique_ptr<Component> made = makeComponent(*type);
    if (const auto enabled = data.find("enabled"); enabled != data.end()) {
        ReaderScope scope(*this, "enabled");
        bool value = true;
        // This test also guards the cast to Behaviour below, which would be undefined for another
        // kind of component.
        if (!type->isBehaviour()) {
            expected(fmt::format("no \"enabled\": {} is not a behaviour", type->name()));
        } else if (FieldTraits<bool>::read(*enabled, value, *this)) {
            // Not placed in a world yet, so this only sets the flag.
            static_cast<Behaviour&>(*made).setEnabled(value);
        }
    }
    // The position is taken before the push, so it is that of the new component. Pending reads
    // store such positions because the objects may still move as more are added.
    auto& components = out_.prototype.objects[object].components;
    const auto index = static_cast<std::uint32_t>(components.size());
    components.push_back(std::move(made));
    if (const auto fields = data.find("fields"); fields != data.end()) {
        ReaderScope scope(*this, "fields");
        readFieldNames(*fields, *type, object, index);
    }
}

// Serves a component's own "fields" and overrides alike. Names are checked at once, while values
// are queued as pointers into the document, which must therefore stay alive and unchanged until
// readPending() has run. The pointer text is stored as well, since pointer_ will have moved on.
void PrototypeBuilder::readFieldNames(const Json& fields, const TypeInfo& type, std::uint32_t object,
                                      std::uint32_t component) {
    if (!fields.is_object()) {
        expected("an object of fields");
        return;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        ReaderScope scope(*this, it.key());
        const FieldInfo* field = type.field(it.key());
        if (field == nullptr) {
            expected(fmt::format("one of the fields of {} ({})", type.name(), fieldNames(type)));
            continue;
        }
        // Values wait for the second pass: a reference may name an object further down the file.
        pending_.push_back({object, component, field, &*it, pointer_.text()});
    }
}

// base is the position of the instance's root in this file's prototype. A bad entry is reported
// and skipped, and the remaining ones are still read.
void PrototypeBuilder::readOverrides(const Json& overrides, const ParsedFile& from, std::uint32_t base) {
    if (!overrides.is_object()) {
        expected("an object: object id in the template, then component type, then fields");
        return;
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        ReaderScope scope(*this, it.key());
        std::uint32_t relative = 0;  // "" names the template's root
        if (!it.key().empty()) {
            PathMiss miss;
            const std::optional<std::uint32_t> found = findPath(from, it.key(), miss);
            if (!found) {
                if (!miss.broken) {
                    const std::string what = fmt::format(
                        "the id of an object in template {}, or \"\" for its root", from.templateName);
                    expected(miss.atTop ? what : fmt::format("{} ({})", what, miss.why));
                }
                continue;
            }
            relative = *found;
        }
        // Template positions become file positions by adding the root: with the instance at 5, an
        // object at 2 in the template is at 7 here.
        const std::uint32_t target = base + relative;
        if (!it->is_object()) {
            expected("an object of component types and their fields");
            continue;
        }
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            ReaderScope typeScope(*this, entry.key());
            const TypeInfo* type = registry().find(entry.key());
            const auto& components = out_.prototype.objects[target].components;
            std::optional<std::uint32_t> component;
            std::vector<std::string> present;
            for (std::uint32_t i = 0; i < components.size(); ++i) {
                present.push_back(components[i]->typeInfo().name());
                // The first match is kept, but the loop runs on so that present lists the object's
                // full set of components for the error below. An unregistered type name matches
                // nothing and ends in that same error.
                if (!component && type != nullptr && components[i]->typeInfo().isA(*type)) {
                    component = i;
                }
            }
            if (!component) {
                expected(fmt::format("the type of a component on {} ({})",
                                     jsonText(out_.prototype.objects[target].name),
                                     present.empty() ? std::string("it has none") : joined(present)));
                continue;
            }
            // Passes the type of the component found, not the one named in the file, so an
            // override that names a base type can still set fields of the derived one.
            readFieldNames(*entry, components[*component]->typeInfo(), target, *component);
        }
    }
}

// The builder itself is handed to the field readers, so a reference in an override is resolved
// against the ids of the file that holds the override, not those of the template. No objects or
// components are added during this pass, which keeps the component pointer valid.
void PrototypeBuilder::readPending() {
    for (const PendingRead& read : pending_) {
        pointer_ = JsonPointer(read.pointer);
        Component* component = out_.prototype.objects[read.object].components[read.component].get();
        read.field->read(static_cast<void*>(component), *read.data, *this);
    }
    pending_.clear();
    pointer_ = JsonPointer();
}

// Looks in this file's ids, following paths into instances, so it gives complete answers only
// after the first pass. The error lands on pointer_, which readPending() has set to the field.
std::optional<std::uint32_t> PrototypeBuilder::resolve(std::string_view reference) {
    PathMiss miss;
    if (std::optional<std::uint32_t> found = findPath(out_, reference, miss)) {
        return found;
    }
    // A path into a template that could not be read names nothing, but that template's errors say why.
    if (!miss.broken) {
        expected(miss.atTop ? std::string("the id of an object in this file")
                            : fmt::format("the id of an object in this file ({})", miss.why));
    }
    return std::nullopt;
}

// Tests that the file exists without reading it. ContentLoad::finish() reads it later, so a
// template may refer to itself, or to one that refers back, although placing it inside itself is
// refused.
bool PrototypeBuilder::checkTemplateName(std::string_view name) {
    if (!isContentName(name)) {
        expected(TemplateNameRule);
        return false;
    }
    if (!load_.templateExists(name)) {
        expected(fmt::format("the name of a template (there is no templates/{}.json)", name));
        return false;
    }
    return true;
}

std::optional<ObjectRef> PrototypeBuilder::object(std::string_view reference) {
    if (reference.starts_with(TemplatePrefix)) {
        const std::string_view name = reference.substr(TemplatePrefix.size());
        if (!checkTemplateName(name)) {
            return std::nullopt;
        }
        return load_.templateObject(name);
    }
    const std::optional<std::uint32_t> index = resolve(reference);
    if (!index) {
        return std::nullopt;
    }
    return localObjectRef(*index);
}

std::optional<ComponentRefBase> PrototypeBuilder::component(std::string_view reference,
                                                            const TypeInfo& type) {
    if (reference.starts_with(TemplatePrefix)) {
        const std::string_view name = reference.substr(TemplatePrefix.size());
        if (!checkTemplateName(name)) {
            return std::nullopt;
        }
        // Whether the template has such a component is not known yet, so the file and pointer go
        // along for an error found later.
        return load_.templateComponent(name, type, out_.file, pointer_.text());
    }
    const std::optional<std::uint32_t> index = resolve(reference);
    if (!index) {
        return std::nullopt;
    }
    // All components of the file exist by the second pass, so a miss here is final. The first one
    // for which isA() holds is taken, and the reference stores both positions: component 1 of
    // object 4 becomes (4, 1).
    const auto& components = out_.prototype.objects[*index].components;
    for (std::uint32_t i = 0; i < components.size(); ++i) {
        if (components[i]->typeInfo().isA(type)) {
            ComponentRefBase ref;
            ref.setLocal(*index, i);
            return ref;
        }
    }
    expected(fmt::format("the id of an object with a {} ({} has none)", type.name(), jsonText(reference)));
    return std::nullopt;
}

}  // namespace salvo
