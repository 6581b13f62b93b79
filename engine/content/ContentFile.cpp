#include "engine/content/ContentFile.h"

#include <fstream>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "engine/content/JsonPointer.h"

namespace salvo {

namespace {

std::filesystem::path canonicalOrNormal(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string withoutId(const Json::exception& error) {
    std::string what = error.what();
    if (const std::size_t end = what.find("] ");
        what.starts_with("[json.exception") && end != std::string::npos) {
        what.erase(0, end + 2);
    }
    return what;
}

std::string tooLargeMessage() {
    return fmt::format("expected a file of at most {} MiB", MaxContentFileBytes / (1024u * 1024u));
}

// Finds keys given twice in one object. The parser silently keeps one of them, and a designer who wrote a
// field twice meant something by it. A SAX handler run over text already known to parse: the library's
// parse callback would do the same, but it scans the enclosing array after each element ends, which is
// quadratic in the array's length (300,000 events took minutes).
class DuplicateKeys {
  public:
    explicit DuplicateKeys(std::vector<std::string>& found) : found_(found) {}

    bool null() { return elementDone(); }
    bool boolean(bool /*value*/) { return elementDone(); }
    bool number_integer(Json::number_integer_t /*value*/) { return elementDone(); }
    bool number_unsigned(Json::number_unsigned_t /*value*/) { return elementDone(); }
    bool number_float(Json::number_float_t /*value*/, const Json::string_t& /*text*/) {
        return elementDone();
    }
    bool string(Json::string_t& /*value*/) { return elementDone(); }
    bool binary(Json::binary_t& /*value*/) { return elementDone(); }
    bool start_object(std::size_t /*elements*/) {
        frames_.push_back({true, {}, {}, 0});
        return true;
    }
    bool key(Json::string_t& key) {
        Frame& top = frames_.back();
        top.key = key;
        if (!top.keys.insert(top.key).second) {
            found_.push_back(pointerToKey());
        }
        return true;
    }
    bool end_object() {
        frames_.pop_back();
        return elementDone();
    }
    bool start_array(std::size_t /*elements*/) {
        frames_.push_back({false, {}, {}, 0});
        return true;
    }
    bool end_array() {
        frames_.pop_back();
        return elementDone();
    }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const Json::exception& /*error*/) {
        return false;  // not reached: the text parsed before
    }

  private:
    struct Frame {
        bool object = false;
        std::set<std::string> keys;
        std::string key;        // the key being read, in an object
        std::size_t index = 0;  // the element being read, in an array
    };

    bool elementDone() {
        if (!frames_.empty() && !frames_.back().object) {
            ++frames_.back().index;
        }
        return true;
    }
    std::string pointerToKey() const {
        JsonPointer pointer;
        for (const Frame& frame : frames_) {
            if (frame.object) {
                pointer.push(frame.key);
            } else {
                pointer.push(frame.index);
            }
        }
        return pointer.text();
    }

    std::vector<Frame> frames_;
    std::vector<std::string>& found_;
};

}  // namespace

std::string contentFileName(const std::filesystem::path& contentDir, const std::filesystem::path& file) {
    std::filesystem::path dir = canonicalOrNormal(contentDir);
    if (!dir.has_filename()) {
        dir = dir.parent_path();  // "content/" names the same folder as "content"
    }
    const std::filesystem::path relative = canonicalOrNormal(file).lexically_relative(dir);
    if (relative.empty() || *relative.begin() == "..") {
        return file.generic_string();
    }
    return (dir.filename() / relative).generic_string();
}

std::optional<Json> readContentFile(const std::filesystem::path& file, const std::string& name,
                                    std::vector<ContentError>& errors) {
    const std::string tooLarge = tooLargeMessage();
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
    if (!sizeError && size > MaxContentFileBytes) {
        errors.push_back({name, "", fmt::format("{}; this one has {} bytes", tooLarge, size)});
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back({name, "", "expected a readable file: it is missing or cannot be opened"});
        return std::nullopt;
    }
    // Read in chunks and stop past the limit: the size on disk may be unknown or change while reading.
    std::string text;
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > MaxContentFileBytes) {
            errors.push_back({name, "", tooLarge});
            return std::nullopt;
        }
    }
    return parseContentText(text, name, errors);
}

std::optional<Json> parseContentText(std::string_view text, const std::string& name,
                                     std::vector<ContentError>& errors) {
    if (text.size() > MaxContentFileBytes) {
        errors.push_back({name, "", tooLargeMessage()});
        return std::nullopt;
    }
    try {
        Json document = Json::parse(text);
        std::vector<std::string> duplicates;
        DuplicateKeys finder(duplicates);
        Json::sax_parse(text, &finder);
        for (const std::string& pointer : duplicates) {
            errors.push_back({name, pointer, "expected each key once in an object"});
        }
        return document;
    } catch (const Json::parse_error& error) {
        errors.push_back(
            {name, "", fmt::format("expected valid JSON; at byte {}: {}", error.byte, withoutId(error))});
    } catch (const Json::exception& error) {
        // Numbers too large for a double ("1e400") are refused after parsing, without a position.
        errors.push_back({name, "", "expected valid JSON; " + withoutId(error)});
    }
    return std::nullopt;
}

}  // namespace salvo
