#pragma once
// The tween kit's text tween: a text written over a duration, as the cash balance rolls into its label.
// The target is revealed from its first character on; the part not yet revealed shows either the start
// text or, with scrambling, random characters (digits) drawn from the engine's random numbers, fresh on
// every step, so the same seed rolls the same digits. On the last step the text is exactly the target.
//
// The rules, character by character (a character is one UTF-8 code point, spaces included):
//  - Slots: with scrambling the target's characters; without, as many as the longer of start and target.
//    At eased progress p the first floor(p * slots) slots are revealed.
//  - A revealed slot shows the target's character there (nothing past the target's end). An unrevealed one
//    shows a random character of the scramble set, or without scrambling the start text's character
//    there (nothing past the start's end). So with scrambling the text always has the target's length.
//  - Rich text: tags such as <color=#fff>, </color>, <b>, <size=20> in the target are neither counted nor
//    scrambled; they are written in their places on every step, so the markup stays whole. A tag is '<',
//    an optional '/', a letter, then anything but '<' up to the next '>'; any other '<' is a character.
//    Tags in the start text are dropped (its characters only stand in for the target's). Without rich
//    text, '<' and '>' are characters like any other.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kits/tween/Tween.h"

namespace salvo {

class Random;

enum class ScrambleMode {
    None,      // the start text gives way to the target
    Numerals,  // unrevealed characters are random digits 0-9
};

// The text at any point of the tween; TextTween's steps are built on it.
class TextReveal {
  public:
    TextReveal(std::string_view from, std::string_view to, bool richText, ScrambleMode mode);

    // The text at eased progress p (clamped to [0, 1]). Draws one random number per scrambled character.
    std::string at(float progress, Random& random) const;
    // How many slots are revealed at p.
    std::size_t revealedAt(float progress) const;
    std::size_t slots() const;
    // The target's characters, tags left out.
    std::size_t targetLength() const { return targetLength_; }

  private:
    struct Piece {
        std::string text;
        bool tag = false;
    };

    std::vector<Piece> to_;
    std::vector<std::string> from_;  // the start text's characters
    std::size_t targetLength_ = 0;
    ScrambleMode mode_;
};

// A tween writing the text through the setter: bind it to the behaviour that owns the text
// (tween.boundComponent) so it stops with it. Uses the kit's default ease. The random generator must
// outlive the tween (the engine's does).
Tween textTween(std::function<void(const std::string&)> set, std::string_view from, std::string_view to,
                double duration, bool richText, ScrambleMode mode, Random& random);

}  // namespace salvo
