/*
 * Builds the perspective matrix from half-angle cotangent scales and a depth mapping.
 */
#include "window/ViewMath.h"

#include <cmath>
#include <numbers>

namespace salvo {

Mat4 perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    const float f = 1.f / std::tan(fovDegrees * std::numbers::pi_v<float> / 360.f);
    Mat4 out;
    // Clears the identity's last 1, which would otherwise add to w.
    out.m.fill(0.f);
    out.at(0, 0) = f / aspect;
    out.at(1, 1) = f;
    // Divided by w = z, nearPlane gives -1 and farPlane 1.
    out.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    out.at(2, 3) = -2.f * farPlane * nearPlane / (farPlane - nearPlane);
    out.at(3, 2) = 1.f;
    return out;
}

}  // namespace salvo
