// The free-flying camera: held keys, mouse buttons and mouse motion turn into
// a new pose once per frame, and the pose into the view matrix.
#include <cmath>
#include <cstdint>

#include "globals/globals.h"
#include "scene/matrix.h"
#include "scene/scene.h"

namespace {

const int kKeyR = 'R';
const float kMoveRate = 25.0f;      // world units per second
const float kSlowMoveRate = 5.0f;   // with Shift
const float kKeyTurnFactor = 3.0f;  // degrees per unit of step: 75 deg/s, 15 with Shift
const float kMouseDegreesPerPixel = 0.1f;

}  // namespace

void Scene::UpdateCamera() {
    BYTE* keys = g_keys.key;

    if (keys[kKeyR]) {
        pitch = 0.0f;
        yaw = 0.0f;
        position[0] = 0.0f;
        position[1] = 0.0f;
        position[2] = 7.0f;
        keys[kKeyR] = 0;
    }

    const float step = frameTime * (keys[VK_SHIFT] ? kSlowMoveRate : kMoveRate);

    // The forward direction is the one the view looks along (BuildViewMatrix).
    const float yawRad = yaw * kDegToRad;
    const float pitchRad = pitch * kDegToRad;
    const float cp = std::cos(pitchRad);
    const float dx = std::sin(yawRad) * cp * step;
    const float dy = std::sin(pitchRad) * step;
    const float dz = std::cos(yawRad) * cp * step;
    if (keys[VK_UP] || keys[VK_LBUTTON]) {
        position[0] += dx;
        position[1] -= dy;
        position[2] -= dz;
    }
    if (keys[VK_DOWN] || keys[VK_RBUTTON]) {
        position[0] -= dx;
        position[1] += dy;
        position[2] += dz;
    }

    // The cursor is pinned to the centre point, so its offset is the motion since
    // the last frame.
    const int centreX = g_config.width / 2;
    const int centreY = g_config.height / 2;
    GetCursorPos(&cursor);
    SetCursorPos(centreX, centreY);
    float yawDelta = static_cast<float>(static_cast<int64_t>(cursor.x) - centreX) * kMouseDegreesPerPixel;
    float pitchDelta = static_cast<float>(static_cast<int64_t>(cursor.y) - centreY) * kMouseDegreesPerPixel;

    if (keys[VK_NEXT]) {
        pitchDelta = kKeyTurnFactor * step;
    } else if (keys[VK_PRIOR]) {
        pitchDelta = -kKeyTurnFactor * step;
    }
    if (keys[VK_RIGHT]) {
        yawDelta = kKeyTurnFactor * step;
    } else if (keys[VK_LEFT]) {
        yawDelta = -kKeyTurnFactor * step;
    }

    pitch += pitchDelta;
    yaw += yawDelta;

    if (pitch > 90.0f) {
        pitch = 90.0f;
    }
    if (pitch < -90.0f) {
        pitch = -90.0f;
    }
}

D3DMATRIX Scene::BuildViewMatrix() {
    // T(-position) . Ry(yaw) . Rx(pitch) . S: S flips z into left-handed view space.
    const D3DMATRIX translate = MatrixTranslation(-position[0], -position[1], -position[2]);
    const D3DMATRIX turn = MatrixMultiply(MatrixRotationY(yaw * kDegToRad), MatrixRotationX(pitch * kDegToRad));
    return MatrixMultiply(translate, MatrixMultiply(turn, MatrixScaleZ()));
}
