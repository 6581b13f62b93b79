#pragma once
// One reading of a scene (or of a template on its own) with everything it pulls in: each template file
// read once, the hidden template copies that "template:Name" references need, and every error found.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/scene/Prototype.h"

namespace salvo {

class TypeInfo;
class TypeRegistry;

// While files are read, a "template:Name" reference holds this generation and a placeholder index; once
// the hidden template copies are placed at the end of the prototype it becomes a local reference.
// Prototype::append shifts only local references, so placeholders survive being copied along.
inline constexpr std::uint32_t TemplatePlaceholderGeneration = LocalGeneration - 1;

// A scene or template file as read: its objects, and the ids references can name.
struct ParsedFile {
    struct Entry {
        std::uint32_t index = 0;                 // position in the file's prototype
        const ParsedFile* instanceOf = nullptr;  // set when the id names a template instance
        bool broken = false;                     // an instance of a template that could not be read
        std::string pointer;                     // where the id is written
    };

    std::string templateName;  // empty for a scene
    std::string file;          // as error lines name it
    Prototype prototype;       // a template's object is at position 0
    std::map<std::string, Entry, std::less<>> ids;
    bool reading = false;  // an instance of it met now would contain itself
};

class ContentLoad {
  public:
    ContentLoad(std::filesystem::path contentDir, const TypeRegistry& types);
    ContentLoad(const ContentLoad&) = delete;
    ContentLoad& operator=(const ContentLoad&) = delete;

    // A scene file as a finished prototype; nothing when anything in it, or in what it uses, is wrong.
    std::optional<Prototype> scene(const std::filesystem::path& file);
    // Checks a template the way a scene placing it would.
    void checkTemplate(std::string_view name);

    const std::vector<ContentError>& errors() const { return errors_; }
    std::vector<ContentError> takeErrors() { return std::move(errors_); }

    // What the readers of single files use.
    const TypeRegistry& types() const { return types_; }
    std::string fileName(const std::filesystem::path& file) const;
    bool templateExists(std::string_view name) const;
    // Read on first use; nothing when there is no such file. A template still being read is returned
    // with `reading` set, and templateChain() tells the way it was reached.
    const ParsedFile* templateFile(std::string_view name);
    const std::vector<std::string>& templateChain() const { return chain_; }
    ObjectRef templateObject(std::string_view name);
    // The component is looked up once the template is read; a template without one is reported at the
    // place given.
    ComponentRefBase templateComponent(std::string_view name, const TypeInfo& type, std::string file,
                                       std::string pointer);

    void report(ContentError error) { errors_.push_back(std::move(error)); }
    // Nesting of objects across all files of the load, bounded so that hostile data cannot exhaust the stack.
    bool enterObject();
    void leaveObject() { --depth_; }

    static constexpr int MaxNesting = 200;

  private:
    struct TemplateComponent {
        std::uint32_t templateIndex = 0;
        const TypeInfo* type = nullptr;
        std::string file;
        std::string pointer;
    };

    std::uint32_t placeholderOf(std::string_view name);
    std::filesystem::path templatePath(std::string_view name) const;
    // Places the hidden template copies and points the placeholders at them.
    void finish(Prototype& prototype);

    std::filesystem::path contentDir_;
    const TypeRegistry& types_;
    std::map<std::string, std::unique_ptr<ParsedFile>, std::less<>> templates_;
    std::vector<std::string> chain_;
    std::vector<std::string> placeholders_;  // template name by placeholder index
    std::vector<TemplateComponent> componentPlaceholders_;
    std::vector<ContentError> errors_;
    int depth_ = 0;
};

}  // namespace salvo
