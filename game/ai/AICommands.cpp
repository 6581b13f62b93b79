// A friendly agent's answer to the player's use action: it turns to the player and toggles between
// following him and staying, with a spoken reply, and plays a joke line when used many times in quick
// succession.

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "game/ai/AI.h"

namespace salvo {

namespace {

// Uses closer together than this toggle following once, and count toward the joke, seconds.
constexpr double CommandSpacing = 0.5;
constexpr double JokeSpacing = 0.5;
// The turn toward the player: interpolation rate per second, and its longest time in seconds.
constexpr float CommandTurnRate = 10.f;
constexpr float CommandTurnTime = 2.f;

}  // namespace

void AI::CommandNPC() {
    if (factionNum != 1 || !followOnUse) {
        return;
    }
    const double t = now();
    if (t > commandedTime + CommandSpacing) {
        orderedMove = false;
        cancelRotate = false;
        commandedTime = t;
        if (attackFinished && !turning && playerTransform) {
            turnToward(playerTransform->transform().position(), CommandTurnRate, CommandTurnTime, false);
        }
        if (followPlayer) {
            reply(stayFx1, stayFx2);
            startPosition = transform().position();  // it guards the spot where it was told to stay
            followPlayer = false;
        } else {
            reply(followFx1, followFx2);
            followPlayer = true;
        }
    }
    if (!jokeFx.empty()) {
        countJoke();
    }
}

void AI::reply(const AudioClipRef& first, const AudioClipRef& second) {
    if ((first.empty() && second.empty()) || jokePlayingNow() || !vocalFx) {
        return;
    }
    const AudioClipRef& chosen = engine().random().value() > 0.5f ? first : second;
    if (!chosen.empty()) {
        playVoice(chosen);
    }
}

bool AI::jokePlayingNow() const {
    return !jokeFx.empty() && now() <= jokePlaying + jokeFx.length();
}

void AI::countJoke() {
    const double t = now();
    double last = t;
    if (jokeCount > 0) {
        last = talkedTime;
    } else {
        talkedTime = t;
    }
    if (t >= last + JokeSpacing) {
        jokeCount = 0;
        return;
    }
    talkedTime = t;
    ++jokeCount;
    if (jokeCount <= jokeActivate) {
        return;
    }
    const AudioClipRef& line = jokeFx2.empty() || engine().random().value() > 0.5f ? jokeFx : jokeFx2;
    if (vocalFx) {
        playVoice(line);
    }
    jokePlaying = t;
    jokeCount = 0;
}

}  // namespace salvo
