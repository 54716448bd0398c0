// The Scene's construction and destruction, the device state that stays the
// same for every frame, the projection and the cube mesh.
#include "scene/scene.h"

#include <cstring>
#include <new>

#include "globals/globals.h"
#include "overlay/bitmap_font.h"
#include "platform/d3dx8.h"

namespace {

// The cube of edge 2 around the origin: six faces of four vertices, each face a
// two-triangle strip, all wound counter-clockwise seen from outside.
const CubeVertex kCubeVertices[24] = {
    // front (z = +1)
    {-1, -1, 1, 0, 0, 1, 0, 1},
    {1, -1, 1, 0, 0, 1, 1, 1},
    {-1, 1, 1, 0, 0, 1, 0, 0},
    {1, 1, 1, 0, 0, 1, 1, 0},
    // back (z = -1)
    {-1, -1, -1, 0, 0, -1, 1, 1},
    {-1, 1, -1, 0, 0, -1, 1, 0},
    {1, -1, -1, 0, 0, -1, 0, 1},
    {1, 1, -1, 0, 0, -1, 0, 0},
    // top (y = +1)
    {-1, 1, -1, 0, 1, 0, 0, 0},
    {-1, 1, 1, 0, 1, 0, 0, 1},
    {1, 1, -1, 0, 1, 0, 1, 0},
    {1, 1, 1, 0, 1, 0, 1, 1},
    // bottom (y = -1)
    {-1, -1, -1, 0, -1, 0, 1, 0},
    {1, -1, -1, 0, -1, 0, 0, 0},
    {-1, -1, 1, 0, -1, 0, 1, 1},
    {1, -1, 1, 0, -1, 0, 0, 1},
    // right (x = +1)
    {1, -1, -1, 1, 0, 0, 1, 1},
    {1, 1, -1, 1, 0, 0, 1, 0},
    {1, -1, 1, 1, 0, 0, 0, 1},
    {1, 1, 1, 1, 0, 0, 0, 0},
    // left (x = -1)
    {-1, -1, -1, -1, 0, 0, 0, 1},
    {-1, -1, 1, -1, 0, 0, 1, 1},
    {-1, 1, -1, -1, 0, 0, 0, 0},
    {-1, 1, 1, -1, 0, 0, 1, 0},
};

const UINT kCubeBufferBytes = sizeof(kCubeVertices);  // 768
static_assert(sizeof(CubeVertex) == 32, "CubeVertex must match FVF 0x112");
static_assert(kCubeBufferBytes == 768, "24 vertices of 32 bytes");

// Direct3D 8 takes float-valued render states as their bit patterns.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

D3DCOLORVALUE Color(float r, float g, float b, float a) {
    D3DCOLORVALUE c = {r, g, b, a};
    return c;
}

}  // namespace

Scene::Scene() {
    // timer and sceneTexture are constructed before this body runs, timer first.
    rateTime = 0.0f;
    rateFrames = 0.0f;
    displayRate = 0.0f;
    font = nullptr;
    cubeBuffer = nullptr;
    pitch = 0.0f;
    yaw = 0.0f;
    position[0] = 0.0f;
    position[1] = 0.0f;
    position[2] = 7.0f;
    rateText[0] = '\0';

    cursor.x = g_config.width / 2;
    cursor.y = g_config.height / 2;
    SetCursorPos(cursor.x, cursor.y);

    frameTime = 0.005f;

    SetupRenderState();
    ShowCursor(FALSE);

    if (!CreateCubeMesh()) {
        g_sceneFailed = 1;
        return;
    }

    // The font reports its own failure through its flag; the Scene raises the program's.
    font = new (std::nothrow) BitmapFont("data/font.bmp");
    if (!font || font->failed) {
        g_sceneFailed = 1;
    }

    if (!g_sceneFailed) {
        if (!sceneTexture.Load("data/textura.JPG", kFilterTrilinear)) {
            g_sceneFailed = 1;
        }
    }
}

Scene::~Scene() {
    if (font) {
        delete font;
        font = nullptr;
    }
    if (cubeBuffer) {
        cubeBuffer->Release();
        cubeBuffer = nullptr;
    }
    ShowCursor(TRUE);
    // sceneTexture releases its texture as a member, after this body.
}

void Scene::SetupRenderState() {
    if (!g_config.fullscreen) {
        RECT client = {0, 0, 0, 0};
        GetClientRect(g_hwnd, &client);
        SetPerspective(client.right, client.bottom);
    } else {
        SetPerspective(g_config.width, g_config.height);
    }

    g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    g_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    g_device->SetTransform(D3DTS_VIEW, &identity);
    g_device->SetTransform(D3DTS_WORLD, &identity);

    D3DMATERIAL8 material;
    std::memset(&material, 0, sizeof material);
    material.Diffuse = Color(1, 1, 1, 1);
    material.Ambient = Color(1, 1, 1, 1);
    g_device->SetMaterial(&material);

    // View space is the cube's world space here (camera folded into World), so the
    // light shines from the viewer into the scene along +z.
    D3DLIGHT8 light;
    std::memset(&light, 0, sizeof light);
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = Color(1, 1, 1, 1);
    light.Direction.z = 1.0f;
    light.Range = 1000.0f;
    g_device->SetLight(0, &light);
    g_device->LightEnable(0, TRUE);

    g_device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
    g_device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.1f));  // 0x3DCCCCCD
    g_device->SetRenderState(D3DRS_FOGSTART, FloatBits(1.0f));    // 0x3F800000
    g_device->SetRenderState(D3DRS_FOGEND, FloatBits(30.0f));     // 0x41F00000
    g_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF808080);         // the clear grey
    g_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
}

void Scene::SetPerspective(int width, int height) {
    // A height of 0 (minimised window) gives an infinite or NaN aspect; IEEE
    // division does not trap and that projection is replaced before any frame.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, aspect, 0.1f, 100.0f);
    g_device->SetTransform(D3DTS_PROJECTION, &projection);
}

int Scene::CreateCubeMesh() {
    if (FAILED(g_device->CreateVertexBuffer(kCubeBufferBytes, 0, kCubeFvf, D3DPOOL_DEFAULT, &cubeBuffer))) {
        cubeBuffer = nullptr;
        return 0;
    }
    BYTE* data = nullptr;
    // On a refused lock the buffer stays in cubeBuffer; the destructor releases it.
    if (FAILED(cubeBuffer->Lock(0, kCubeBufferBytes, &data, 0)) || !data) {
        return 0;
    }
    std::memcpy(data, kCubeVertices, kCubeBufferBytes);
    cubeBuffer->Unlock();
    return 1;
}
