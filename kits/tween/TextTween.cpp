/*
 * Produces the text between a start and a target for a given progress. The TextReveal constructor
 * cuts both texts once into UTF-8 characters and tags; at then walks the target's pieces and picks
 * for each slot the target's character, a random one or the start's. textTween wraps one such
 * reveal in a Tween whose apply passes the finished string to the setter.
 */
#include "kits/tween/TextTween.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Random.h"

namespace salvo {

namespace {

// UTF-8 bytes after a character's first have the form 10xxxxxx. split joins them to the byte
// before, so the bytes C3 A9 make one slot and a character is not cut in half.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of the tag starting at text[at] (a '<'), or 0 when no tag starts there.
std::size_t tagLength(std::string_view text, std::size_t at) {
    // For "<b>" the scan starts at the letter, meets '>' at offset 2 and returns 3. "< b" fails
    // the letter test, and "<b" without a '>' runs off the end; both give 0, so the '<' becomes a
    // character.
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') {
        ++i;
    }
    if (i >= text.size() || !isLetter(text[i])) {
        return 0;
    }
    for (; i < text.size(); ++i) {
        if (text[i] == '>') {
            return i - at + 1;
        }
        if (text[i] == '<') {
            return 0;
        }
    }
    return 0;
}

// Walks the text as characters and (with rich text) tags.
template <class Visit>
void split(std::string_view text, bool richText, Visit&& visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            if (const std::size_t length = tagLength(text, i); length > 0) {
                visit(text.substr(i, length), true);
                i += length;
                continue;
            }
        }
        // Each pass takes at least one byte, so the walk ends even on malformed text that starts
        // with a continuation byte.
        std::size_t end = i + 1;
        while (end < text.size() && isContinuation(text[end])) {
            ++end;
        }
        visit(text.substr(i, end - i), false);
        i = end;
    }
}

char scrambled(ScrambleMode mode, Random& random) {
    switch (mode) {
        case ScrambleMode::Numerals:
            return static_cast<char>('0' + random.range(0, 10));
        case ScrambleMode::None:
            break;
    }
    return ' ';
}

}  // namespace

TextReveal::TextReveal(std::string_view from, std::string_view to, bool richText, ScrambleMode mode)
    : mode_(mode) {
    split(to, richText, [&](std::string_view piece, bool tag) {
        to_.push_back({std::string(piece), tag});
        targetLength_ += tag ? 0 : 1;
    });
    split(from, richText, [&](std::string_view piece, bool tag) {
        if (!tag) {
            from_.emplace_back(piece);
        }
    });
}

// A longer start text needs slots of its own to be cleared away: "hello" to "hi" has 5 slots
// without scrambling and 2 with it.
std::size_t TextReveal::slots() const {
    return mode_ == ScrambleMode::None ? std::max(targetLength_, from_.size()) : targetLength_;
}

std::size_t TextReveal::revealedAt(float progress) const {
    const std::size_t all = slots();
    if (!(progress > 0.f)) {
        return 0;
    }
    if (progress >= 1.f) {
        return all;
    }
    // Rounds down, so a slot turns only when its full share is reached: 0.5 of 5 slots reveals 2.
    const auto revealed = static_cast<std::size_t>(std::floor(static_cast<double>(progress) * all));
    return std::min(revealed, all);
}

std::string TextReveal::at(float progress, Random& random) const {
    const std::size_t revealed = revealedAt(progress);
    std::string text;
    std::size_t slot = 0;
    for (const Piece& piece : to_) {
        if (piece.tag) {
            text += piece.text;
            continue;
        }
        if (slot < revealed) {
            text += piece.text;
        } else if (mode_ != ScrambleMode::None) {
            text += scrambled(mode_, random);
        } else if (slot < from_.size()) {
            text += from_[slot];
        }
        // Tags skip this through the continue above, so markup does not shift which character
        // belongs to which slot.
        ++slot;
    }
    // Without scrambling, the rest of a longer start text, until its slots are revealed (as nothing).
    if (mode_ == ScrambleMode::None) {
        // For "hello" to "hi" at 0.7, floor(3.5) = 3 slots are revealed: the loop above wrote
        // "hi", slot 2 adds nothing and slots 3 and 4 add "lo", giving "hilo".
        for (; slot < from_.size(); ++slot) {
            if (slot >= revealed) {
                text += from_[slot];
            }
        }
    }
    return text;
}

Tween textTween(std::function<void(const std::string&)> set, std::string_view from, std::string_view to,
                double duration, bool richText, ScrambleMode mode, Random& random) {
    // Shared because std::function copies what it captures; copies of the tween then use one
    // parsed text.
    auto reveal = std::make_shared<const TextReveal>(from, to, richText, mode);
    Tween tween;
    tween.duration = duration;
    tween.label = "text tween to '" + std::string(to) + "'";
    tween.apply = [reveal, set = std::move(set), &random](float progress) {
        set(reveal->at(progress, random));
    };
    return tween;
}

}  // namespace salvo
