/*
 * On each enable, starts a 0.8-second text tween from the label's current text to the stored cash.
 */
#include "game/frontend/TextScramble.h"

#include <string>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/level/StoredKeys.h"
#include "kits/tween/TextTween.h"
#include "kits/tween/TweenRunner.h"

namespace salvo {

namespace {

constexpr double RollInSeconds = 0.8;

}  // namespace

void TextScramble::onEnable() {
    const Ref<Text> label = gameObject().getComponent<Text>();
    // Read once per enable: cash that changes while the label is on show appears only after the
    // next enable. A missing key counts as 0.
    const std::string cash = std::to_string(engine().store().getInt(StoredKeys::Cash, 0));
    TweenRunner* runner = engine().system<TweenRunner>();
    if (runner == nullptr) {
        engine().log().error(gameObject().name() +
                             ": TextScramble needs the tween runner; the cash is not shown");
        return;
    }
    // The setter captures its own copy of the label handle because it is called after this method
    // has returned.
    Tween tween = textTween([label](const std::string& text) { label->setText(text); }, label->text(), cash,
                            RollInSeconds, true, ScrambleMode::Numerals, engine().random());
    tween.boundComponent = label;
    runner->start(std::move(tween));
}

}  // namespace salvo
