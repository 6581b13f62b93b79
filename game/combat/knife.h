#pragma once
// The player's knife, one weapon in the weapon selector's list. While it is the weapon in hand it eases
// the knife model between its idle, running and retracted poses, brings the cameras' fields of view back
// to its own, stabs on "Fire1" (the ray-cast fire component at the striking point deals the blow 0.3 s of
// scaled time into the stab), switches between its two grips on "Aim" and throws a grenade on
// "ThrowGrenade" (the grenade thrower, switched on for the length of its "throwAnim", does the throw).
// A stab, a switch and a throw are refused while any knife clip plays, so its clips serialise them. The
// weapon selector calls "doRetract" as it puts the knife away and "doNormal" as it brings it out again.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Animation;
class FPSWalker;
class RaycastFire;
class WeaponsManager;

class knife : public Behaviour {
  public:
    static constexpr float StabDelay = 0.3f;      // scaled seconds from the start of a stab to the hit
    static constexpr float AxisThreshold = 0.1f;  // an axis counts as used strictly above it
    static constexpr float ThrowInterval = 1.f;   // scaled seconds between two throws, at least
    static constexpr const char* ThrowClip = "throwAnim";
    static constexpr const char* ThrowMessage = "throwstuff";

    ObjectRef player;    // carries the walker (the player controller) and, below it, the weapon selector
    ObjectRef rayfirer;  // carries the RaycastFire at the striking point
    ObjectRef grenadethrower;  // inactive but during a throw; carries the thrower and its "throwAnim"
    ObjectRef weaponcamera;    // the camera that draws the weapon models
    Vector3 normalposition;
    Vector3 runposition;
    Vector3 retractPos;
    float runXrotation = 20.f;  // degrees
    float runYrotation = 0.f;
    float speed = 2.f;  // metres per second of the pose; the rotation eases by 3 x speed x the frame step
    float normalFOV = 65.f;
    float weaponnormalFOV = 32.f;
    Ref<AudioSource> readySource;
    Ref<AudioSource> attackSource;
    List<AudioClipRef> fireSounds;  // at least one
    AudioClipRef readySound;
    List<std::string> fireAnimsA;  // clip names of the Animation on this object; at least one each
    List<std::string> fireAnimsB;
    std::string readytoA;
    std::string hideA;
    std::string hideB;
    std::string switchA;
    std::string switchB;
    float damage = 50.f;
    float range = 2.f;
    float force = 500.f;
    float inaccuracy = 0.02f;

    // State.
    bool isA = true;
    bool retract = false;
    Vector3 wantedrotation;

    void awake() override;
    void start() override;
    void update() override;

    void onstart();
    void doRetract();
    void doNormal();
    void fire();
    void doswitch();
    Routine firedelayed(float waitTime);
    Routine setThrowGrenade();

    static void describe(TypeBuilder<knife>& type);

  private:
    void easePose(float dt);
    void easeFieldsOfView(float dt);

    Ref<RaycastFire> weaponfirer_;
    Ref<WeaponsManager> inventory_;
    Ref<FPSWalker> playercontrol_;
    Ref<Animation> myanimation_;
};

}  // namespace salvo
