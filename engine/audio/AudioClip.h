#pragma once
// Sound clips are designer assets declared once in the content (audio/clips.json) with their lengths;
// scene fields name them. A clip field holds the name and, once the audio system has looked it up, the
// clip itself, so game code can ask a cue's length and copies keep what was found.

#include <memory>
#include <string>
#include <utility>

#include "engine/reflect/FieldTraits.h"

namespace salvo {

struct AudioClip {
    std::string name;
    double length = 0.0;  // seconds at pitch 1
    std::string file;     // inside the content folder; empty when none is given (nothing is opened yet)
};

class AudioClipRef {
  public:
    AudioClipRef() = default;
    explicit AudioClipRef(std::string name) : name_(std::move(name)) {}
    explicit AudioClipRef(std::shared_ptr<const AudioClip> clip)
        : name_(clip != nullptr ? clip->name : std::string()), clip_(std::move(clip)) {}

    const std::string& name() const { return name_; }
    // No clip is set.
    bool empty() const { return name_.empty(); }
    // The declared clip, once the audio system has found the name; null before, or for an unknown name.
    const AudioClip* clip() const { return clip_.get(); }
    const std::shared_ptr<const AudioClip>& shared() const { return clip_; }
    bool resolved() const { return clip_ != nullptr; }
    // Seconds; 0 until resolved.
    double length() const { return clip_ != nullptr ? clip_->length : 0.0; }

    void resolve(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }

    friend bool operator==(const AudioClipRef& a, const AudioClipRef& b) { return a.name_ == b.name_; }

  private:
    std::string name_;
    std::shared_ptr<const AudioClip> clip_;
};

// The audio system's walk over scene fields: it reaches every clip field, inside lists and designer
// records too, through the same visit that copies and loads use for handles.
class AudioClipVisitor : public RefVisitor {
  public:
    virtual void visitClip(AudioClipRef& clip) = 0;
};

// In scene data a clip is its name; "" or null is no clip.
template <>
struct FieldTraits<AudioClipRef> {
    static std::string name() { return "audio clip"; }
    static bool read(const Json& data, AudioClipRef& out, FieldReader& reader) {
        if (data.is_null()) {
            out = AudioClipRef();
            return true;
        }
        if (!data.is_string()) {
            reader.expected("the name of an audio clip (a string), or null for none");
            return false;
        }
        out = AudioClipRef(data.get<std::string>());
        return true;
    }
    static Json write(const AudioClipRef& value) { return value.name(); }
    static void visit(AudioClipRef& clip, RefVisitor& visitor) {
        if (auto* clips = dynamic_cast<AudioClipVisitor*>(&visitor)) {
            clips->visitClip(clip);
        }
    }
};

}  // namespace salvo
