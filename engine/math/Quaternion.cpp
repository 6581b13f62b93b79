#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace salvo {

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;
constexpr double RadToDeg = 180.0 / std::numbers::pi;

// Wraps degrees into [0, 360). The float cast can round 359.99999... up to 360, which must read as 0.
float wrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    const float result = static_cast<float>(wrapped);
    return result >= 360.f ? 0.f : result;
}

// Quaternion of the rotation matrix with columns r, u, f (the images of +X, +Y, +Z); the columns must be
// orthonormal. Picks the largest diagonal term to divide by, which keeps the result accurate for any angle.
Quaternion fromBasis(Vector3 r, Vector3 u, Vector3 f) {
    const double m00 = r.x, m01 = u.x, m02 = f.x;
    const double m10 = r.y, m11 = u.y, m12 = f.y;
    const double m20 = r.z, m21 = u.z, m22 = f.z;
    const double trace = m00 + m11 + m22;
    double qx = 0, qy = 0, qz = 0, qw = 1;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Quaternion{static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz),
                      static_cast<float>(qw)}
        .normalized();
}

}  // namespace

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    const Vector3 unit = axis.normalized();
    if (unit == Vector3::zero()) {
        return identity();
    }
    const double half = degrees * DegToRad * 0.5;
    const float s = static_cast<float>(std::sin(half));
    return {unit.x * s, unit.y * s, unit.z * s, static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::fromEuler(Vector3 degrees) {
    // qy * qx * qz multiplied out by hand, in double so that round trips through eulerAngles stay tight.
    const double hx = degrees.x * DegToRad * 0.5;
    const double hy = degrees.y * DegToRad * 0.5;
    const double hz = degrees.z * DegToRad * 0.5;
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = normalized();
    const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    // Entries of R = Ry * Rx * Rz; column 0 is (m00, m10, m20), and
    //   m02 = sy cx, m12 = -sx, m22 = cy cx.
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double cosX = std::sqrt(m02 * m02 + m22 * m22);
    // atan2 rather than asin: asin loses most of its precision right where pitch nears +-90.
    const double pitch = std::atan2(-m12, cosX);
    if (cosX < 1e-6) {
        // Gimbal lock: yaw and roll turn about the same axis. With roll 0, m00 = cy and m20 = -sy.
        return {wrapDegrees(pitch * RadToDeg), wrapDegrees(std::atan2(-m20, m00) * RadToDeg), 0.f};
    }
    const double yaw = std::atan2(m02, m22);
    // Roll from what is left once yaw and pitch are undone: Rz's first column is (Ry Rx)^T times R's.
    // Near the lock yaw is poorly determined, and taking roll this way makes up for its error instead of
    // adding a second, independent one.
    const double sx = std::sin(pitch), cx = std::cos(pitch);
    const double sy = std::sin(yaw), cy = std::cos(yaw);
    const double cosZ = cy * m00 - sy * m20;
    const double sinZ = sy * sx * m00 + cx * m10 + cy * sx * m20;
    const double roll = std::atan2(sinZ, cosZ);
    return {wrapDegrees(pitch * RadToDeg), wrapDegrees(yaw * RadToDeg), wrapDegrees(roll * RadToDeg)};
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) {
        return identity();
    }
    const Vector3 r = Vector3::cross(up, f).normalized();
    if (r == Vector3::zero()) {
        return fromToRotation(Vector3::forward(), f);
    }
    const Vector3 u = Vector3::cross(f, r);
    return fromBasis(r, u, f);
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) {
        return identity();
    }
    const float d = Vector3::dot(a, b);
    if (d < -1.f + 1e-6f) {
        // Opposite directions: any axis at right angles to `from` gives the smallest (half) turn.
        Vector3 axis = Vector3::cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) {
            axis = Vector3::cross(Vector3::up(), a);
        }
        return angleAxis(180.f, axis);
    }
    // Half-angle form: the quaternion (a x b, 1 + a.b) normalized is the rotation by the angle between them.
    const Vector3 c = Vector3::cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.f + d}.normalized();
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    a = a.normalized();
    b = b.normalized();
    // q and -q are the same rotation: compare against whichever of b, -b is nearer to a.
    const double sign = dot(a, b) < 0.f ? -1.0 : 1.0;
    const double dx = a.x - sign * b.x, dy = a.y - sign * b.y, dz = a.z - sign * b.z, dw = a.w - sign * b.w;
    const double sx = a.x + sign * b.x, sy = a.y + sign * b.y, sz = a.z + sign * b.z, sw = a.w + sign * b.w;
    // 2 atan2(|a - b|, |a + b|) rather than 2 acos(a . b): acos cannot resolve angles below a few hundredths
    // of a degree once the dot product is rounded to float.
    const double apart = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
    const double together = std::sqrt(sx * sx + sy * sy + sz * sz + sw * sw);
    return static_cast<float>(4.0 * std::atan2(apart, together) * RadToDeg);
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    a = a.normalized();
    b = b.normalized();
    double d = dot(a, b);
    // q and -q are the same rotation; flipping one end keeps the blend on the shorter arc.
    if (d < 0.0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    double wa = 1.0 - t;
    double wb = t;
    // Nearly equal ends: sin(theta) goes to 0, and a straight blend is exact enough.
    if (d < 0.9995) {
        const double theta = std::acos(d);
        const double sinTheta = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Quaternion{static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                      static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)}
        .normalized();
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float total = angle(from, to);
    if (total <= maxDegrees || total == 0.f) {
        return to;
    }
    return slerp(from, to, maxDegrees / total);
}

Quaternion Quaternion::inverse() const {
    const float n = dot(*this, *this);
    if (!(n > 0.f)) {
        return identity();
    }
    return {-x / n, -y / n, -z / n, w / n};
}

Quaternion Quaternion::normalized() const {
    const float n = std::sqrt(dot(*this, *this));
    if (!(n > 0.f)) {
        return identity();
    }
    return {x / n, y / n, z / n, w / n};
}

}  // namespace salvo
