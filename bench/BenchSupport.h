#pragma once
// What the engine benchmarks share: a quiet engine with its store in memory, and a temp content folder
// that is removed when the benchmark is done with it.

#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/runtime/Engine.h"

namespace salvo::bench {

// Bytes the heap holds in use. Large blocks (a long vector's buffer) are mapped apart from the heap's
// arena: both count.
inline std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline EngineSettings benchSettings(std::filesystem::path contentDir = SALVO_CONTENT_DIR) {
    EngineSettings settings;
    settings.echoLog = false;
    settings.contentDir = std::move(contentDir);
    return settings;
}

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "salvo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error("cannot make a temp folder", pattern,
                                                    std::error_code(errno, std::generic_category()));
        }
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    // Writes the JSON to a file under the folder, making its parent folders.
    void write(const std::filesystem::path& relative, const nlohmann::json& content) const {
        writeText(relative, content.dump());
    }
    void writeText(const std::filesystem::path& relative, const std::string& text) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace salvo::bench
