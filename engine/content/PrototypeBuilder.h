#pragma once
// Turns the JSON of one scene or template file into prototype objects. The first pass makes every object
// and component and checks the keys; the second reads field values, when every object a reference may
// name, and the components on it, are known. It is also the field reader that fields parse through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentLoad.h"
#include "engine/content/JsonPointer.h"
#include "engine/reflect/FieldReader.h"
#include "engine/reflect/TypeInfo.h"

namespace salvo {

class PrototypeBuilder final : public FieldReader {
  public:
    // The document must outlive the builder; the result goes into `out`.
    PrototypeBuilder(ContentLoad& load, ParsedFile& out, const Json& document);

    void readScene();     // {"objects": [...]}
    void readTemplate();  // {"object": {...}}

    void expected(std::string_view what) override;
    void enter(std::string_view key) override { pointer_.push(key); }
    void enter(std::size_t index) override { pointer_.push(index); }
    void leave() override { pointer_.pop(); }
    std::optional<ObjectRef> object(std::string_view reference) override;
    std::optional<ComponentRefBase> component(std::string_view reference, const TypeInfo& type) override;
    const TypeRegistry& registry() const override;

  private:
    struct PendingRead {
        std::uint32_t object = 0;
        std::uint32_t component = 0;
        const FieldInfo* field = nullptr;
        const Json* data = nullptr;
        std::string pointer;
    };

    void readObject(const Json& data, int parent);
    void readInstance(const Json& data, int parent);
    std::uint32_t addObject(int parent);
    void readProperties(const Json& data, std::uint32_t index);
    void readId(const Json& data, std::uint32_t index, const ParsedFile* instanceOf, bool broken);
    void readComponent(const Json& data, std::uint32_t object);
    void readFieldNames(const Json& fields, const TypeInfo& type, std::uint32_t object,
                        std::uint32_t component);
    void readOverrides(const Json& overrides, const ParsedFile& from, std::uint32_t base);
    void checkKeys(const Json& data, const std::vector<std::string_view>& known, std::string_view what);
    void readPending();

    // Follows an id path ("e1", "e1/gun") to a position in this file's prototype; reports when it names
    // nothing (unless it runs into a template that could not be read, already reported).
    std::optional<std::uint32_t> resolve(std::string_view reference);
    bool checkTemplateName(std::string_view name);

    ContentLoad& load_;
    ParsedFile& out_;
    const Json& document_;
    JsonPointer pointer_;
    std::vector<PendingRead> pending_;
};

}  // namespace salvo
