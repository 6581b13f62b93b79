#pragma once
// The sound clips the content declares, read once from <content>/audio/clips.json:
//
//   {"clips": [{"name": "Click", "length": 0.12, "file": "ui/click.wav"},
//              {"name": "WinJingle", "length": 3.5}]}
//
// "name" (not empty, not declared before) and "length" (seconds, a finite number > 0) are required;
// "file" is optional, a relative path inside the content folder. Each fault is one content error and
// leaves that entry out. A missing file declares no clips.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/ContentError.h"

namespace salvo {

class AudioClips {
  public:
    static constexpr std::string_view FileName = "audio/clips.json";

    static AudioClips load(const std::filesystem::path& contentDir, std::vector<ContentError>& errors);

    // Declares a clip in code (tests, tools). False when the name is empty or taken, or the length is
    // not a finite number > 0.
    bool add(AudioClip clip);

    // The clip of that name, or null.
    std::shared_ptr<const AudioClip> find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    std::size_t size() const { return clips_.size(); }
    // In declaration order.
    const std::vector<std::shared_ptr<const AudioClip>>& all() const { return clips_; }

  private:
    std::vector<std::shared_ptr<const AudioClip>> clips_;
    std::map<std::string, std::size_t, std::less<>> byName_;
};

}  // namespace salvo
