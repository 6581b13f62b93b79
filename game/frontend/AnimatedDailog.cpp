#include "game/frontend/AnimatedDailog.h"

#include <cstddef>
#include <string_view>

namespace salvo {

namespace {

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Characters are counted as UTF-8 code points, so typing never cuts a letter such as 'é' in half.
int characterLength(std::string_view text) {
    int count = 0;
    for (const char c : text) {
        count += isContinuation(c) ? 0 : 1;
    }
    return count;
}

std::string firstCharacters(std::string_view text, int count) {
    std::size_t end = 0;
    for (int seen = 0; end < text.size(); ++end) {
        if (!isContinuation(text[end]) && seen++ == count) {
            break;
        }
    }
    return std::string(text.substr(0, end));
}

}  // namespace

void AnimatedDailog::onEnable() {
    stopRoutine(typing_);
    typing_ = startRoutine<&AnimatedDailog::DisplyTimer>();
    characterIndex = 0;
}

Routine AnimatedDailog::DisplyTimer() {
    for (;;) {
        co_await WaitSeconds{speed};
        typeStep();
    }
}

void AnimatedDailog::typeStep() {
    // An empty list (or one shortened under the dialog) has nothing to type.
    if (!hasCurrentText()) {
        return;
    }
    const std::string& text = Strings[StringIndex];
    const int length = characterLength(text);
    const int shown = characterIndex;
    if (shown > length) {
        return;
    }
    textArea->setText(firstCharacters(text, shown));
    characterIndex = shown + 1;
    // Every text but the last gives way to the next as soon as all but its last character are shown.
    if (StringIndex < Strings.count() - 1 && shown + 1 == length) {
        textArea->setText("");
        speed = 0.045f;
        ++StringIndex;
        characterIndex = 0;
    }
}

void AnimatedDailog::TextComplete() {
    if (!hasCurrentText()) {
        return;
    }
    const int length = characterLength(Strings[StringIndex]);
    if (characterIndex < length) {
        characterIndex = length;
    } else if (StringIndex < Strings.count() - 1) {
        ++StringIndex;
        characterIndex = 0;
    }
}

}  // namespace salvo
