#pragma once
// The melee attachment of a gun: the object the gun switches on for a close-range strike and tells
// "melee". It plays one of its strike clips at random with the strike sound and, `firedelay` seconds of
// scaled time later, has the ray-cast fire component at the striking point deal the blow (a short ray that
// pushes what it meets and sends it "Damage"). A "melee" while a strike clip plays is ignored, so each
// strike hits once.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Animation;
class RaycastFire;

class meleeWeapon : public Behaviour {
  public:
    AudioClipRef attackSound;
    Ref<AudioSource> attackSource;  // plays attackSound
    List<std::string> attackAnims;  // clip names in the Animation on this object; at least one
    ObjectRef rayfirer;             // carries the RaycastFire at the striking point
    float firedelay = 0.2f;         // scaled seconds from the start of the strike to the hit

    void awake() override;
    void melee();
    Routine firedelayed(float waitTime);

    static void describe(TypeBuilder<meleeWeapon>& type) {
        type.field("attackSound", &meleeWeapon::attackSound)
            .field("attackSource", &meleeWeapon::attackSource)
            .field("attackAnims", &meleeWeapon::attackAnims)
            .field("rayfirer", &meleeWeapon::rayfirer)
            .field("firedelay", &meleeWeapon::firedelay)
            .operation<&meleeWeapon::melee>("melee")
            .operation<&meleeWeapon::firedelayed>("firedelayed");
    }

  private:
    Ref<Animation> myanimation_;
    Ref<RaycastFire> weaponfirer_;
};

}  // namespace salvo
