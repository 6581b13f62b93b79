/*
 * Loads a scene, or checks a template, by reading its file and the template files it uses into
 * prototypes and then turning placeholder references into local ones. PrototypeBuilder does the
 * reading and calls back here for templates, nesting depth, placeholders and errors. Meanwhile
 * templates_ caches the files read and chain_ holds the names now being read. finish() must come
 * last: it appends the referenced templates and rebinds placeholders to their positions. Errors
 * gather in errors_ without stopping the work, and scene() returns nothing if there is one.
 */
#include "engine/content/ContentLoad.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/content/PrototypeBuilder.h"
#include "engine/reflect/FieldReader.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/scene/Component.h"

namespace salvo {

namespace {

// Sees only the "template:Name" placeholders among a component's references.
class PlaceholderVisitor final : public RefVisitor {
  public:
    PlaceholderVisitor(std::function<void(ObjectRef&)> object,
                       std::function<void(ComponentRefBase&)> component)
        : object_(std::move(object)), component_(std::move(component)) {}

    void visit(ObjectRef& ref) override {
        if (ref.id().generation == TemplatePlaceholderGeneration) {
            object_(ref);
        }
    }
    void visit(ComponentRefBase& ref) override {
        if (ref.id().generation == TemplatePlaceholderGeneration) {
            component_(ref);
        }
    }

  private:
    std::function<void(ObjectRef&)> object_;
    std::function<void(ComponentRefBase&)> component_;
};

void visitFrom(Prototype& prototype, std::size_t first, RefVisitor& visitor) {
    for (std::size_t i = first; i < prototype.objects.size(); ++i) {
        for (const auto& component : prototype.objects[i].components) {
            component->typeInfo().visitRefs(*component, visitor);
        }
    }
}

const std::string MissingFile = "expected a readable file: it is missing or cannot be opened";

}  // namespace

ContentLoad::ContentLoad(std::filesystem::path contentDir, const TypeRegistry& types)
    : contentDir_(std::move(contentDir)), types_(types) {}

std::string ContentLoad::fileName(const std::filesystem::path& file) const {
    return contentFileName(contentDir_, file);
}

std::filesystem::path ContentLoad::templatePath(std::string_view name) const {
    return contentDir_ / "templates" / (std::string(name) + ".json");
}

bool ContentLoad::templateExists(std::string_view name) const {
    std::error_code error;
    // Something that is not a regular file is there all the same; reading it says what is wrong with it.
    return std::filesystem::exists(templatePath(name), error);
}

// A refused call leaves depth_ as it was, so leaveObject() belongs to calls that returned true.
// With MaxNesting at 200, the 200th open object is accepted and the 201st refused.
bool ContentLoad::enterObject() {
    if (depth_ >= MaxNesting) {
        return false;
    }
    ++depth_;
    return true;
}

// A file that exists but does not parse stays cached with an empty prototype, so its errors are
// reported once and callers must test for objects. A missing file is not cached.
const ParsedFile* ContentLoad::templateFile(std::string_view name) {
    if (const auto cached = templates_.find(name); cached != templates_.end()) {
        return cached->second.get();
    }
    if (!templateExists(name)) {
        return nullptr;
    }
    auto parsed = std::make_unique<ParsedFile>();
    ParsedFile& file = *parsed;
    file.templateName = std::string(name);
    file.file = fileName(templatePath(name));
    // The entry joins the map before the file is read: a template that reaches itself then finds
    // it with reading set instead of recursing. The ParsedFile sits behind a unique_ptr, so this
    // reference and pointers to it stay valid while nested reads add entries.
    file.reading = true;
    templates_.emplace(std::string(name), std::move(parsed));
    chain_.emplace_back(name);
    if (std::optional<Json> document = readContentFile(templatePath(name), file.file, errors_)) {
        PrototypeBuilder(*this, file, *document).readTemplate();
    }
    chain_.pop_back();
    file.reading = false;
    return &file;
}

// Indexes are stable because names are never removed. After "Gun" and "Bullet" the answers are 0
// and 1, and asking for "Gun" again gives 0.
std::uint32_t ContentLoad::placeholderOf(std::string_view name) {
    const auto known = std::find(placeholders_.begin(), placeholders_.end(), name);
    if (known != placeholders_.end()) {
        return static_cast<std::uint32_t>(known - placeholders_.begin());
    }
    placeholders_.emplace_back(name);
    return static_cast<std::uint32_t>(placeholders_.size() - 1);
}

ObjectRef ContentLoad::templateObject(std::string_view name) {
    return ObjectRef(nullptr, {placeholderOf(name), TemplatePlaceholderGeneration});
}

// Here the index counts references, not names: two references to one template may want different
// component types and have different places to report. templateIndex leads back to the name.
ComponentRefBase ContentLoad::templateComponent(std::string_view name, const TypeInfo& type, std::string file,
                                                std::string pointer) {
    componentPlaceholders_.push_back({placeholderOf(name), &type, std::move(file), std::move(pointer)});
    ComponentRefBase ref;
    ref.rebind(nullptr, {static_cast<std::uint32_t>(componentPlaceholders_.size() - 1),
                         TemplatePlaceholderGeneration});
    return ref;
}

std::optional<Prototype> ContentLoad::scene(const std::filesystem::path& file) {
    ParsedFile parsed;
    parsed.file = fileName(file);
    {
        const std::optional<Json> document = readContentFile(file, parsed.file, errors_);
        if (!document) {
            return std::nullopt;
        }
        PrototypeBuilder(*this, parsed, *document).readScene();
    }
    Prototype prototype = std::move(parsed.prototype);
    // Runs even when reading found faults, so that errors in templates reached by references are
    // reported in the same go.
    finish(prototype);
    if (!errors_.empty()) {
        return std::nullopt;
    }
    return std::optional<Prototype>(std::move(prototype));
}

void ContentLoad::checkTemplate(std::string_view name) {
    const ParsedFile* file = templateFile(name);
    if (file == nullptr) {
        report({fileName(templatePath(name)), "", MissingFile});
        return;
    }
    // Works on a copy, since finish() rebinds references and appends objects, while the cached
    // prototype must keep its placeholders for later use.
    Prototype copy;
    copy.append(file->prototype);
    finish(copy);
}

void ContentLoad::finish(Prototype& prototype) {
    // Each referenced template is placed once, as a hidden root after everything else. A placed template
    // may reference further templates (or itself), so the newly placed objects are scanned again.
    std::vector<int> roots;  // by placeholder: position of the placed copy, -1 not placed, -2 unreadable
    const auto rootOf = [&](std::uint32_t placeholder) {
        return placeholder < roots.size() ? roots[placeholder] : -1;
    };
    std::size_t scanned = 0;
    // Take three scene objects, one referring to template A, whose two objects refer to A itself
    // and to B. The first pass scans 0 to 2 and places A at 3; the second scans 3 and 4, skips A
    // and places B at 5; the third scans B. The loop ends because a template is placed at most
    // once.
    while (scanned < prototype.objects.size()) {
        // Placeholders are gathered first and placed afterwards, because append() grows the object
        // list being visited.
        std::vector<std::uint32_t> needed;
        const auto need = [&](std::uint32_t placeholder) {
            if (std::find(needed.begin(), needed.end(), placeholder) == needed.end()) {
                needed.push_back(placeholder);
            }
        };
        PlaceholderVisitor scan(
            [&](ObjectRef& ref) { need(ref.id().index); },
            [&](ComponentRefBase& ref) { need(componentPlaceholders_[ref.id().index].templateIndex); });
        visitFrom(prototype, scanned, scan);
        scanned = prototype.objects.size();
        for (const std::uint32_t placeholder : needed) {
            if (rootOf(placeholder) != -1) {
                continue;
            }
            // Reading the template may add placeholders: copy the name, size the table afterwards.
            const std::string name = placeholders_[placeholder];
            const ParsedFile* file = templateFile(name);
            roots.resize(placeholders_.size(), -1);
            // A file that was read but left no object has already reported its own errors.
            if (file == nullptr || file->prototype.objects.empty()) {
                if (file == nullptr) {
                    report({fileName(templatePath(name)), "", MissingFile});
                }
                roots[placeholder] = -2;
                continue;
            }
            const int root = prototype.append(file->prototype);
            prototype.objects[static_cast<std::size_t>(root)].asset = true;
            roots[placeholder] = root;
        }
    }

    // Looked up after the last copy is placed, when the root positions are final. The first
    // component on the root for which isA() holds is taken.
    std::vector<std::uint32_t> componentIndex(componentPlaceholders_.size(), 0);
    for (std::size_t i = 0; i < componentPlaceholders_.size(); ++i) {
        const TemplateComponent& wanted = componentPlaceholders_[i];
        const int root = rootOf(wanted.templateIndex);
        if (root < 0) {
            continue;  // not placed: its reference was dropped, or the template could not be read
        }
        const auto& components = prototype.objects[static_cast<std::size_t>(root)].components;
        const auto found = std::find_if(components.begin(), components.end(),
                                        [&](const auto& c) { return c->typeInfo().isA(*wanted.type); });
        if (found == components.end()) {
            report({wanted.file, wanted.pointer,
                    fmt::format("expected the id of an object with a {} (template {} has none on its root)",
                                wanted.type->name(), placeholders_[wanted.templateIndex])});
            continue;
        }
        componentIndex[i] = static_cast<std::uint32_t>(found - components.begin());
    }

    // References to an unreadable template stay placeholders; an error has been recorded by then,
    // so scene() hands out no such prototype.
    PlaceholderVisitor fill(
        [&](ObjectRef& ref) {
            if (const int root = rootOf(ref.id().index); root >= 0) {
                ref.rebind(nullptr, {static_cast<std::uint32_t>(root), LocalGeneration});
            }
        },
        [&](ComponentRefBase& ref) {
            const std::uint32_t placeholder = ref.id().index;
            if (const int root = rootOf(componentPlaceholders_[placeholder].templateIndex); root >= 0) {
                ref.setLocal(static_cast<std::uint32_t>(root), componentIndex[placeholder]);
            }
        });
    visitFrom(prototype, 0, fill);
}

}  // namespace salvo
