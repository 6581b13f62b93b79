#pragma once
// The little matrix arithmetic the 3D view needs, in the engine's space (+X right, +Y up, +Z forward):
// 4x4 matrices in OpenGL's column-major order, a camera's view and its perspective projection. The
// projection maps +Z in front of the camera to OpenGL's clip depth, so no axis is flipped on the way.

#include <array>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace salvo {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int column) {
        return m[(static_cast<std::size_t>(column) * 4) + static_cast<std::size_t>(row)];
    }
    float at(int row, int column) const {
        return m[(static_cast<std::size_t>(column) * 4) + static_cast<std::size_t>(row)];
    }

    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 out;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                float sum = 0.f;
                for (int k = 0; k < 4; ++k) {
                    sum += a.at(r, k) * b.at(k, c);
                }
                out.at(r, c) = sum;
            }
        }
        return out;
    }
};

// Moves, turns, then scales: what puts a unit shape where an object's collider is.
inline Mat4 placement(Vector3 position, Quaternion rotation, Vector3 scale) {
    Mat4 out;
    const Vector3 axes[3] = {rotation * Vector3{1, 0, 0}, rotation * Vector3{0, 1, 0},
                             rotation * Vector3{0, 0, 1}};
    const float scales[3] = {scale.x, scale.y, scale.z};
    for (int c = 0; c < 3; ++c) {
        out.at(0, c) = axes[c].x * scales[c];
        out.at(1, c) = axes[c].y * scales[c];
        out.at(2, c) = axes[c].z * scales[c];
    }
    out.at(0, 3) = position.x;
    out.at(1, 3) = position.y;
    out.at(2, 3) = position.z;
    return out;
}

// World to camera: camera space has +X right, +Y up and +Z along the view.
inline Mat4 viewMatrix(Vector3 eye, Quaternion rotation) {
    const Vector3 right = rotation * Vector3{1, 0, 0};
    const Vector3 up = rotation * Vector3{0, 1, 0};
    const Vector3 forward = rotation * Vector3{0, 0, 1};
    Mat4 out;
    const Vector3 rows[3] = {right, up, forward};
    for (int r = 0; r < 3; ++r) {
        out.at(r, 0) = rows[r].x;
        out.at(r, 1) = rows[r].y;
        out.at(r, 2) = rows[r].z;
        out.at(r, 3) = -Vector3::dot(rows[r], eye);
    }
    return out;
}

// Vertical field of view in degrees; near and far in metres.
Mat4 perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);

}  // namespace salvo
