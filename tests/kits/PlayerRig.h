#pragma once
// The player kit's rig built in code, as the player template lays it out: the player (walker, input,
// player component, iron sights, capsule, kinematic body) on a layer of its own; under it the lean point,
// the look pivot (mouse-look, camera-and-weapon animation) and the main camera; under the camera the
// weapon object (weapons manager, gun sway) with its guns. Filled in while inactive and then activated,
// so every part starts on the same first frame.

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/player/CameraAnimation.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/GunSway.h"
#include "kits/player/IronSights.h"
#include "kits/player/MouseLook.h"
#include "kits/player/PlayerHealth.h"
#include "kits/player/PlayerInput.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"

namespace salvo::testing {

inline constexpr int PlayerLayer = 8;

struct PlayerRig {
    ObjectRef player;
    ObjectRef leanPoint;
    ObjectRef pivot;
    ObjectRef camera;
    ObjectRef weapon;
    std::vector<ObjectRef> guns;
    FPSWalker* walker = nullptr;
    PlayerHealth* health = nullptr;
    IronSights* sights = nullptr;
    MouseLook* look = nullptr;
    CameraAnimation* bob = nullptr;
    WeaponsManager* weapons = nullptr;
    GunSway* sway = nullptr;

    WeaponBehaviour& gun(std::size_t index) const { return *guns.at(index)->getComponent<WeaponBehaviour>(); }

    // Builds the rig at `feet` with `gunCount` guns (named "Gun 1" ...), left inactive until activate().
    static PlayerRig build(World& world, Vector3 feet, int gunCount = 3) {
        PlayerRig rig;
        rig.player = world.createObject("Player");
        rig.player->setActive(false);
        rig.player->setTag("Player");
        rig.player->setLayer(PlayerLayer);
        rig.player->transform().setPosition(feet);
        rig.player->addComponent<CapsuleCollider>();
        Rigidbody& body = *rig.player->addComponent<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        rig.player->addComponent<PlayerInput>();
        rig.walker = &*rig.player->addComponent<FPSWalker>();
        rig.health = &*rig.player->addComponent<PlayerHealth>();
        rig.sights = &*rig.player->addComponent<IronSights>();

        rig.leanPoint = world.createObject("Lean Point", rig.player);
        rig.leanPoint->setLayer(PlayerLayer);
        rig.pivot = world.createObject("Look Pivot", rig.leanPoint);
        rig.pivot->setLayer(PlayerLayer);
        rig.look = &*rig.pivot->addComponent<MouseLook>();
        rig.bob = &*rig.pivot->addComponent<CameraAnimation>();
        rig.camera = world.createObject("Main Camera", rig.pivot);
        rig.camera->setLayer(PlayerLayer);
        rig.weapon = world.createObject("Weapon", rig.camera);
        rig.weapon->setLayer(PlayerLayer);
        rig.weapons = &*rig.weapon->addComponent<WeaponsManager>();
        rig.sway = &*rig.weapon->addComponent<GunSway>();
        for (int i = 0; i < gunCount; ++i) {
            ObjectRef gun = world.createObject("Gun " + std::to_string(i + 1), rig.weapon);
            gun->addComponent<WeaponBehaviour>();
            rig.guns.push_back(gun);
            rig.weapons->weaponOrder.push_back(gun);
        }

        rig.walker->leanPoint = rig.leanPoint;
        rig.walker->collisionMask = -1;
        rig.health->weaponObj = rig.weapon;
        rig.health->cameraObject = rig.camera;
        rig.sights->weaponObject = rig.weapon;
        rig.sights->lookPivot = rig.pivot;
        rig.look->body = rig.player;
        rig.look->inputObject = rig.player;
        rig.look->sensitivity = 1.f;
        rig.bob->walkerObject = rig.player;
        rig.weapons->playerObj = rig.player;
        rig.weapons->aimCamera = rig.camera;
        rig.weapons->lookObject = rig.pivot;
        rig.sway->inputObject = rig.player;
        // The pivot sits at the standing eye height in first person; the camera controller moves it.
        rig.pivot->transform().setLocalPosition({0.f, 1.6f, 0.f});
        return rig;
    }

    void activate() const { player->setActive(true); }
};

}  // namespace salvo::testing
