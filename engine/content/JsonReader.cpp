#include "engine/content/JsonReader.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/content/JsonPointer.h"

namespace salvo {

namespace {

// Values are built in place, as the library's own document parser builds them: a container joins its
// parent when it opens, and the parent gains nothing more until it closes, so the pointers held here stay
// valid. The library's diagnostics mode would also want each value's parent pointer kept.
static_assert(JSON_DIAGNOSTICS == 0, "DocumentBuilder does not keep the diagnostics' parent pointers");

// The handler of nlohmann's SAX interface (its member names are the interface's).
class DocumentBuilder {
  public:
    DocumentBuilder(Json& root, std::vector<std::string>& duplicateKeys)
        : root_(root), duplicateKeys_(duplicateKeys) {}

    bool null() {
        place(nullptr);
        return true;
    }
    bool boolean(bool value) {
        place(value);
        return true;
    }
    bool number_integer(Json::number_integer_t value) {
        place(value);
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        place(value);
        return true;
    }
    bool number_float(Json::number_float_t value, const std::string& /*text*/) {
        place(value);
        return true;
    }
    bool string(std::string& value) {
        place(value);
        return true;
    }
    bool binary(Json::binary_t& value) {  // not met in JSON text
        place(std::move(value));
        return true;
    }

    bool start_object(std::size_t /*elements*/) {
        frames_.push_back({place(Json::value_t::object), 0, nullptr});
        return true;
    }
    bool key(std::string& key);
    bool end_object() {
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t /*elements*/) {
        frames_.push_back({place(Json::value_t::array), 0, nullptr});
        return true;
    }
    bool end_array() {
        frames_.pop_back();
        return true;
    }

    // Thrown as Json::parse throws it, so callers see the same exception with the same byte.
    template <class Exception>
    bool parse_error(std::size_t /*byte*/, const std::string& /*lastToken*/, const Exception& error) {
        throw error;
    }

  private:
    // An object's members in order, reached past ordered_map's own insert, which scans every key.
    using Members = Json::object_t::Container;
    using Positions = std::unordered_map<std::string, std::size_t>;

    // Below this many keys a scan of them costs less than hashing one; from it on, a key is found by hash.
    static constexpr std::size_t HashedFrom = 16;

    struct Frame {
        Json* value = nullptr;             // the open array or object
        std::size_t member = 0;            // in an object: position of the member being read
        std::unique_ptr<Positions> byKey;  // in an object of HashedFrom keys or more
    };

    static Members& membersOf(Json& object) { return object.get_ref<Json::object_t&>(); }

    template <class Value>
    Json* place(Value&& value) {
        if (frames_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Json& parent = *frames_.back().value;
        if (parent.is_array()) {
            Json::array_t& elements = parent.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        Json& member = membersOf(parent)[frames_.back().member].second;
        member = Json(std::forward<Value>(value));
        return &member;
    }

    std::string pointerToMember() const {
        JsonPointer pointer;
        for (const Frame& frame : frames_) {
            if (frame.value->is_object()) {
                pointer.push(membersOf(*frame.value)[frame.member].first);
            } else {
                pointer.push(frame.value->size() - 1);  // the element being read
            }
        }
        return pointer.text();
    }

    Json& root_;
    std::vector<std::string>& duplicateKeys_;
    std::vector<Frame> frames_;
};

bool DocumentBuilder::key(std::string& key) {
    Frame& frame = frames_.back();
    Members& members = membersOf(*frame.value);
    if (frame.byKey) {
        const auto [at, added] = frame.byKey->try_emplace(key, members.size());
        frame.member = at->second;
        if (added) {
            members.emplace_back(std::move(key), nullptr);
        } else {
            duplicateKeys_.push_back(pointerToMember());
        }
        return true;
    }
    frame.member = 0;
    while (frame.member < members.size() && members[frame.member].first != key) {
        ++frame.member;
    }
    if (frame.member < members.size()) {
        duplicateKeys_.push_back(pointerToMember());
        return true;
    }
    members.emplace_back(std::move(key), nullptr);
    if (members.size() == HashedFrom) {
        frame.byKey = std::make_unique<Positions>();
        for (std::size_t i = 0; i < members.size(); ++i) {
            frame.byKey->emplace(members[i].first, i);
        }
    }
    return true;
}

// The library stops at a NUL byte (so that C strings parse) and would take '{}', a NUL and anything at all
// for '{}'. No JSON text holds one: a string writes it as \u0000.
void refuseNulBytes(std::string_view text) {
    const std::size_t at = text.find('\0');
    if (at == std::string_view::npos) {
        return;
    }
    const std::string_view before = text.substr(0, at);
    const std::size_t lineBreak = before.rfind('\n');
    // The library counts bytes and columns from 1, lines from 0.
    nlohmann::detail::position_t place;
    place.chars_read_total = at + 1;
    place.chars_read_current_line = lineBreak == std::string_view::npos ? at + 1 : at - lineBreak;
    place.lines_read = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    throw Json::parse_error::create(
        101, place, "invalid character: a NUL byte (JSON text holds none; a string writes it as \\u0000)",
        nullptr);
}

}  // namespace

Json readJson(std::string_view text, std::vector<std::string>& duplicateKeys) {
    refuseNulBytes(text);
    Json document;
    DocumentBuilder builder(document, duplicateKeys);
    Json::sax_parse(text, &builder);
    return document;
}

}  // namespace salvo
