#pragma once
// How a sound sits in the 3D mix: how far it is placed in the world rather than heard flat, how its pitch
// bends with motion, which effect stages it skips and how it fades with distance. A source carries these
// as the designer set them; every sound it starts hands a copy, put in range, to the audio output.

#include "engine/audio/AudioRolloffMode.h"

namespace salvo {

struct AudioSpatialSettings {
    float spatialBlend = 0.f;  // 0 = flat 2D, 1 = fully 3D
    float dopplerLevel = 1.f;  // pitch bend with relative motion: 0 none, 1 natural, at most 5
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    float minDistance = 1.f;    // metres from the listener within which the sound is at full volume
    float maxDistance = 500.f;  // metres at which the fade ends; never below minDistance once in range
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
};

}  // namespace salvo
