#include "engine/content/ContentFile.h"

#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/content/JsonReader.h"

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
    const std::string tooLarge =
        fmt::format("expected a file of at most {} MiB", MaxContentFileBytes / (1024u * 1024u));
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
    try {
        std::vector<std::string> duplicates;
        Json document = readJson(text, duplicates);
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
