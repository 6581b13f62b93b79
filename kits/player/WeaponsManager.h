#pragma once
// The player's guns: an ordered list of weapon objects, one in hand (active), the others put away. It
// reads the fire, reload and next-weapon buttons and drives the gun in hand with the view of the camera;
// a switch puts the gun away, takes out the next one the player carries (WeaponBehaviour::haveWeapon) and
// starts that gun's ready time; the melee button strikes with the gun in hand's melee attachment. It sits
// on the weapon object, which carries the gun sway as well.

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class MouseLook;
class PlayerHealth;
class PlayerInput;
class WeaponBehaviour;

class WeaponsManager : public Behaviour {
  public:
    List<ObjectRef> weaponOrder;  // each carries a WeaponBehaviour
    int currentWeapon = 0;        // index in weaponOrder of the gun in hand; before the first frame, the
                                  // first weapon: the one taken out at start
    float switchTime = 0.4f;      // seconds a switch keeps the hands busy before the next gun gets ready
    ObjectRef playerObj;          // who fires: the PlayerInput, the PlayerHealth, skipped by the shots
    ObjectRef aimCamera;          // where the shots start and point
    ObjectRef lookObject;         // the MouseLook that takes the recoil

    // State, read by the camera.
    double lastWeaponSwitchTime = 0.0;  // scaled time the gun in hand was taken out
    bool offhandThrowActive = false;    // a thrown knife or grenade holds the off hand

    Ref<WeaponBehaviour> currentWeaponBehaviour() const;
    // Takes out the gun at that index (the current one stays); a bad index is one error line.
    void SelectWeapon(int index);
    void NextWeapon();

    void start() override;
    void update() override;

    static void describe(TypeBuilder<WeaponsManager>& type) {
        type.field("weaponOrder", &WeaponsManager::weaponOrder)
            .field("currentWeapon", &WeaponsManager::currentWeapon)
            .field("switchTime", &WeaponsManager::switchTime)
            .field("playerObj", &WeaponsManager::playerObj)
            .field("aimCamera", &WeaponsManager::aimCamera)
            .field("lookObject", &WeaponsManager::lookObject)
            .field("offhandThrowActive", &WeaponsManager::offhandThrowActive)
            .operation<&WeaponsManager::SelectWeapon>("SelectWeapon")
            .operation<&WeaponsManager::NextWeapon>("NextWeapon");
    }

  private:
    void showOnly(int index);

    Ref<PlayerInput> input_;
    Ref<PlayerHealth> player_;
    Ref<MouseLook> look_;
};

}  // namespace salvo
