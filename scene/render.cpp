// One frame: clear, camera, the per-frame states from the held keys, the 64
// spinning cubes, the screenshot while F12 is held, the text overlay, present.
#include <cmath>

#include "globals/globals.h"
#include "overlay/bitmap_font.h"
#include "overlay/overlay_text.h"
#include "scene/matrix.h"
#include "scene/scene.h"

namespace {

// Letters and digits have their capital ASCII codes as virtual-key codes.
const int kKeyOne = '1';
const int kKeyTwo = '2';
const int kKeyThree = '3';
const int kKeyF = 'F';
const int kKeyH = 'H';
const int kKeyL = 'L';
const int kKeyP = 'P';
const int kKeyT = 'T';
const D3DCOLOR kBackgroundGrey = 0xFF808080;  // the fog colour too
const float kSpinDegreesPerSecond = 90.0f;

// World = Ry(a) . T(x, y, z) . view, worked out: M is the view with
// x*row1 + y*row2 + z*row3 added to row 4, then rows 1 and 3 of M are rotated.
void CubeWorld(const D3DMATRIX& view, float x, float y, float z, float cosA, float sinA, D3DMATRIX* world) {
    *world = view;
    for (int j = 0; j < 4; ++j) {
        world->m[3][j] = view.m[3][j] + (x * view.m[0][j] + y * view.m[1][j] + z * view.m[2][j]);
    }
    for (int j = 0; j < 4; ++j) {
        const float r1 = view.m[0][j];
        const float r3 = view.m[2][j];
        world->m[0][j] = cosA * r1 - sinA * r3;
        world->m[2][j] = sinA * r1 + cosA * r3;
    }
}

}  // namespace

void Scene::Render() {
    IDirect3DDevice8* device = g_device;
    if (!device) {
        return;
    }
    BYTE* keys = g_keys.key;

    if (keys[VK_CONTROL] && keys[kKeyL]) {
        keys[kKeyL] = 0;
        g_english = g_english ? 0 : 1;
    }

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackgroundGrey, 1.0f, 0);
    device->BeginScene();

    UpdateCamera();
    const D3DMATRIX view = BuildViewMatrix();

    // frameTime is still the previous frame's duration here. The angle is kept
    // within one turn (the picture is the same for every angle mod 360): grown
    // without bound, its float would soon round a frame's step away.
    g_spinAngle = std::fmod(g_spinAngle + frameTime * kSpinDegreesPerSecond, 360.0f);

    device->SetRenderState(D3DRS_LIGHTING, keys[kKeyL] ? TRUE : FALSE);
    device->SetRenderState(D3DRS_FILLMODE, keys[kKeyP] ? D3DFILL_WIREFRAME : D3DFILL_SOLID);

    // The previous frame's overlay left the font atlas on stage 0 with its colour
    // operation disabled, so stage 0 is set up again every frame.
    if (keys[kKeyT]) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    } else {
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        sceneTexture.Bind(0);
    }

    if (keys[kKeyOne]) {
        g_fogMode = kFogModeExp;
    } else if (keys[kKeyTwo]) {
        g_fogMode = kFogModeExp2;
    } else if (keys[kKeyThree]) {
        g_fogMode = kFogModeLinear;
    }

    // Fog enable stays off while F is held: every frame switches it off after the cubes.
    if (keys[kKeyF]) {
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    } else {
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        DWORD mode = D3DFOG_LINEAR;
        if (g_fogMode == kFogModeExp) {
            mode = D3DFOG_EXP;
        } else if (g_fogMode == kFogModeExp2) {
            mode = D3DFOG_EXP2;
        }
        device->SetRenderState(D3DRS_FOGTABLEMODE, mode);
    }

    // The overlay draws from its own buffer in its own format, so both are set every frame.
    device->SetStreamSource(0, cubeBuffer, sizeof(CubeVertex));
    device->SetVertexShader(kCubeFvf);

    const float angle = g_spinAngle * kDegToRad;
    const float cosA = std::cos(angle);
    const float sinA = std::sin(angle);
    D3DMATRIX world;
    // Float loops tested after each pass: x -6..6, y -2..2, z -4..-32, near to far.
    float x = -6.0f;
    do {
        float y = -2.0f;
        do {
            float z = -4.0f;
            do {
                CubeWorld(view, x, y, z, cosA, sinA, &world);
                device->SetTransform(D3DTS_WORLD, &world);
                for (UINT start = 0; start < 24; start += 4) {
                    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, start, 2);
                }
                z -= 4.0f;
            } while (z > -32.1f);
            y += 4.0f;
        } while (y < 2.1f);
        x += 4.0f;
    } while (x < 6.1f);

    // The text is drawn without fog and unlit; the fill mode stays as the keys chose.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);

    // Captures the frame presented last, since this one is not presented yet.
    if (keys[VK_F12]) {
        SaveScreenshot();
    }

    // The rate is measured inside the pass, so it spans one whole loop, Present included.
    if (font) {
        font->Begin();
        UpdateFrameRate();
        FormatRate(displayRate, rateText);
        font->Print(0, 0, rateText, 0);
        if (keys[kKeyH]) {
            DrawHelp(font, g_english);
        }
        font->End();
    } else {
        UpdateFrameRate();
    }

    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}
