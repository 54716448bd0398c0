// The one Scene per display: cube mesh, cube texture, font, frame timer,
// camera and frame-rate meter, and the drawing of a frame.
#pragma once

#include "overlay/texture_holder.h"
#include "platform/d3d8.h"
#include "platform/win32.h"
#include "scene/frame_timer.h"

class BitmapFont;

// One vertex of the cube mesh, format D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1.
struct CubeVertex {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};

const DWORD kCubeFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112

class Scene {
public:
    Scene();
    virtual ~Scene();

    void SetupRenderState();
    void SetPerspective(int width, int height);
    int CreateCubeMesh();

    void UpdateCamera();
    D3DMATRIX BuildViewMatrix();
    void UpdateFrameRate();
    void Render();
    void SaveScreenshot();

    IDirect3DVertexBuffer8* cubeBuffer;
    FrameTimer timer;
    BitmapFont* font;
    TextureHolder sceneTexture;
    float pitch, yaw;
    float position[3];
    POINT cursor;
    float frameTime;
    float rateTime, rateFrames;
    float displayRate;
    char rateText[100];

private:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};
