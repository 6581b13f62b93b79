#pragma once
// Conversions between the engine's vectors and rotations and Bullet's, for the physics folder only.
// Both use the same component order and the same quaternion product, so the mapping is one to one.

#include <cmath>

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace salvo {

inline btVector3 toBullet(Vector3 v) {
    return {v.x, v.y, v.z};
}

inline Vector3 fromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

inline btQuaternion toBullet(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

inline Quaternion fromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

inline bool isFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool isFinite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline btTransform toBullet(Vector3 position, Quaternion rotation) {
    return btTransform(toBullet(rotation), toBullet(position));
}

}  // namespace salvo
