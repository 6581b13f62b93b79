#pragma once
// The player's guns: an ordered list of weapon objects, one in hand (active), the others put away. It
// reads the fire, reload and next-weapon buttons and drives the gun in hand with the view of the camera;
// a switch puts the gun away, takes out the next one the player carries (WeaponBehaviour::haveWeapon) and
// starts that gun's ready time; the melee button strikes with the gun in hand's melee attachment. It sits
// on the weapon object, which carries the gun sway as well.
//
// A weapon in the list need not be a gun: the knife is one. Such a weapon is told by name (the scene's
// `putAwayOperation` and `takeOutOperation`) as it is put away and brought out again. The manager also
// holds what the hands share: the grenades carried and the time of the last throw, the ammunition the
// display shows (the gun in hand's magazine, written every frame; a weapon in hand may overwrite it) and
// whether the aiming crosshair shows.

#include <string>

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
    List<ObjectRef> weaponOrder;   // each carries a WeaponBehaviour
    int currentWeapon = 0;         // index in weaponOrder of the gun in hand; before the first frame, the
                                   // first weapon: the one taken out at start
    float switchTime = 0.4f;       // seconds a switch keeps the hands busy before the next gun gets ready
    ObjectRef playerObj;           // who fires: the PlayerInput, the PlayerHealth, skipped by the shots
    ObjectRef aimCamera;           // where the shots start and point
    ObjectRef lookObject;          // the MouseLook that takes the recoil
    int grenades = 3;              // carried
    std::string putAwayOperation;  // told to a weapon as it is put away (empty: nothing is told)
    std::string takeOutOperation;  // told to a weapon as it is brought out again

    // State, read by the camera.
    double lastWeaponSwitchTime = 0.0;  // scaled time the gun in hand was taken out
    bool offhandThrowActive = false;    // a thrown knife or grenade holds the off hand
    float lastGrenadeThrowTime = -1.f;  // scaled seconds since the scene loaded; -1 before any throw
    int currentAmmoDisplay = 0;         // what the ammunition display shows
    bool aimShown = true;               // the aiming crosshair

    Ref<WeaponBehaviour> currentWeaponBehaviour() const;
    // Takes out the gun at that index (the current one stays); a bad index is one error line.
    void SelectWeapon(int index);
    void NextWeapon();
    void ShowAim(bool show) { aimShown = show; }
    // Adds to the reserve ammunition of the gun in hand (never below 0); a weapon in hand that is not a
    // gun has none, and nothing changes.
    void AdjustCurrentWeaponAmmo(int amount);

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
            .field("grenades", &WeaponsManager::grenades)
            .field("putAwayOperation", &WeaponsManager::putAwayOperation)
            .field("takeOutOperation", &WeaponsManager::takeOutOperation)
            .field("lastGrenadeThrowTime", &WeaponsManager::lastGrenadeThrowTime)
            .field("currentAmmoDisplay", &WeaponsManager::currentAmmoDisplay)
            .field("aimShown", &WeaponsManager::aimShown)
            .operation<&WeaponsManager::SelectWeapon>("SelectWeapon")
            .operation<&WeaponsManager::NextWeapon>("NextWeapon")
            .operation<&WeaponsManager::ShowAim>("ShowAim")
            .operation<&WeaponsManager::AdjustCurrentWeaponAmmo>("AdjustCurrentWeaponAmmo");
    }

  private:
    void showOnly(int index);
    // Tells the weapon at that index the operation by name, when the scene names one.
    void tell(int index, const std::string& operation);

    Ref<PlayerInput> input_;
    Ref<PlayerHealth> player_;
    Ref<MouseLook> look_;
};

}  // namespace salvo
