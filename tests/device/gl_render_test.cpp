// The Direct3D 8 device draws on each pipeline what Direct3D 8's fixed function would:
// large flat quads with known states, compared with Direct3D's formulas for
// fog, lighting, texture stages, blending, depth, culling, fill modes and
// pixel coverage.
#include "tests/device/gl_device_fixture.h"

#include <cmath>

namespace gltest {
namespace {

const D3DCOLOR kGrey = 0xFF808080;

class GlRender : public GlDeviceTest {};

// Fog factor f at view depth d (density 0.1, start 1, end 30), limited to 0..1.
float FogFactor(DWORD mode, float d) {
    float f = 1;
    if (mode == D3DFOG_EXP)
        f = std::exp(-0.1f * d);
    else if (mode == D3DFOG_EXP2)
        f = std::exp(-(0.1f * d) * (0.1f * d));
    else if (mode == D3DFOG_LINEAR)
        f = (30 - d) / (30 - 1);
    return std::min(std::max(f, 0.0f), 1.0f);
}

TEST_P(GlRender, TableFogFollowsTheThreeEquationsOnViewDepth) {
    CreateSceneDevice();
    device->SetRenderState(D3DRS_FOGCOLOR, kGrey);
    device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.1f));
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(1.0f));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(30.0f));
    struct Case {
        BOOL enable;
        DWORD mode;
        float depth;
    } cases[] = {
        {TRUE, D3DFOG_EXP, 2},     {TRUE, D3DFOG_EXP, 10},    {TRUE, D3DFOG_EXP, 40},   {TRUE, D3DFOG_EXP2, 5},
        {TRUE, D3DFOG_EXP2, 12},   {TRUE, D3DFOG_EXP2, 25},   {TRUE, D3DFOG_LINEAR, 5}, {TRUE, D3DFOG_LINEAR, 20},
        {TRUE, D3DFOG_LINEAR, 30}, {TRUE, D3DFOG_LINEAR, 45}, {TRUE, D3DFOG_NONE, 20},  {FALSE, D3DFOG_EXP, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fog enable " << c.enable << ", mode " << c.mode << ", depth " << c.depth);
        device->SetRenderState(D3DRS_FOGENABLE, c.enable);
        device->SetRenderState(D3DRS_FOGTABLEMODE, c.mode);
        ClearTo(0xFF000000);
        // Saturated red: fog pulls red down and green and blue up.
        DrawFacingQuad(c.depth, 0xFFFF0000);
        ReadBack();
        float f = c.enable ? FogFactor(c.mode, c.depth) : 1.0f;
        Rgb expected = {(int)std::lround(f * 255 + (1 - f) * 128), (int)std::lround((1 - f) * 128),
                        (int)std::lround((1 - f) * 128)};
        ExpectInterior(expected, 2);
    }
}

TEST_P(GlRender, FogOnATiltedQuadVariesWithDepthPerPixel) {
    // A floor from depth 2 to 60: linear fog reaches pure grey at depth 30, in
    // the middle of the screen, not at the far vertices.
    CreateSceneDevice();
    device->SetRenderState(D3DRS_FOGCOLOR, kGrey);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(1.0f));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(30.0f));
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    ClearTo(0xFF000000);
    Vertex floor[4] = {{-50, -1, 2, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                       {-50, -1, 60, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                       {50, -1, 2, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                       {50, -1, 60, 0, 1, 0, 0xFFFFFFFF, 0, 0}};
    Draw(D3DPT_TRIANGLESTRIP, floor, 4);
    ReadBack();
    // The floor at y = -1: screen row of depth d from the projection.
    float yScale = 1 / std::tan(3.14159265f / 8);
    for (float d : {3.0f, 6.0f, 12.0f, 40.0f}) {
        float ndcY = -yScale / d;
        int row = (int)std::floor((1 - ndcY) / 2 * kHeight);
        float f = std::min(std::max((30 - d) / 29, 0.0f), 1.0f);
        int expected = (int)std::lround(f * 255 + (1 - f) * 128);
        // The row's centre depth differs a little from d; allow for it.
        EXPECT_NEAR(expected, At(kWidth / 2, row).g, 6) << "depth " << d << ", row " << row;
    }
}

TEST_P(GlRender, DirectionalLightShadesByTheAngleToTheLight) {
    CreateSceneDevice();
    // Diffuse material of three strengths, so each channel shows the cosine.
    const float kDiffuse[3] = {1.0f, 0.5f, 0.25f};
    D3DMATERIAL8 material = {};
    material.Diffuse = {kDiffuse[0], kDiffuse[1], kDiffuse[2], 1};
    material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    light.Range = 1000;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    const float kHalf = 0.8660254f;
    struct Case {
        float nx, ny, nz;
        float cosine;  // between the normal and the direction toward the light
    } cases[] = {
        {0, 0, -1, 1},            // facing the viewer and the light
        {1, 0, 0, 0},             // edge-on: ambient only
        {kHalf, 0, -0.5f, 0.5f},  // 60 degrees
        {0, 0, 1, 0},             // turned away: no negative light
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "normal " << c.nx << ", " << c.ny << ", " << c.nz);
        ClearTo(0xFF000000);
        // No diffuse in the format: the material's colours are used.
        DrawFacingQuad(10, 0, c.nx, c.ny, c.nz, D3DFVF_XYZ | D3DFVF_NORMAL);
        ReadBack();
        int expected[3];
        for (int i = 0; i < 3; ++i) expected[i] = std::min(255, (int)std::lround(0x20 + 255 * kDiffuse[i] * c.cosine));
        ExpectInterior({expected[0], expected[1], expected[2]}, 2);
    }
}

TEST_P(GlRender, LightDirectionIsInWorldSpaceAndTurnsWithTheView) {
    // Direct3D transforms the light by the view matrix: with the view turned
    // 90 degrees about y, a light along world +x shines along view +z.
    CreateSceneDevice();
    D3DMATERIAL8 material = {};
    material.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&material);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {1, 0, 0};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // View: world +x becomes view +z. World is the inverse,
    // so the quad still lands in front of the camera with its normal toward it.
    D3DMATRIX view = Identity(), world = Identity();
    view._11 = 0, view._13 = 1, view._31 = -1, view._33 = 0;
    world._11 = 0, world._13 = -1, world._31 = 1, world._33 = 0;
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_WORLD, &world);
    ClearTo(0xFF000000);
    DrawFacingQuad(10, 0, 0, 0, -1, D3DFVF_XYZ | D3DFVF_NORMAL);
    ReadBack();
    ExpectInterior({255, 255, 255}, 2);
}

TEST_P(GlRender, LitVertexColourIsTheDiffuseMaterialAndDefaultsAreDark) {
    // Device defaults: lighting on, no light, zero material and ambient: black.
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    D3DMATRIX projection = PerspectiveFovLH(3.14159265f / 4, (float)kWidth / kHeight, 0.1f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ClearTo(kGrey);
    DrawFacingQuad(10, 0xFFFFFFFF);
    ReadBack();
    ExpectInterior({0, 0, 0}, 1);
    // With ambient light, a vertex colour stands in for the diffuse material,
    // not for the ambient one (DIFFUSEMATERIALSOURCE COLOR1).
    D3DMATERIAL8 material = {};
    material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, 0x00404040);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    ClearTo(kGrey);
    DrawFacingQuad(10, 0xFF602000);
    ReadBack();
    ExpectInterior({0x40 + 0x60, 0x40 + 0x20, 0x40}, 2);
}

// A texture of one colour in every level.
IDirect3DTexture8* SolidTexture(IDirect3DDevice8* device, D3DCOLOR color, UINT levels = 1) {
    IDirect3DTexture8* texture = nullptr;
    if (device->CreateTexture(4, 4, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture) != D3D_OK) return nullptr;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        texture->LockRect(level, &locked, nullptr, 0);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = color;
        texture->UnlockRect(level);
    }
    return texture;
}

TEST_P(GlRender, PointLightFallsOffWithItsAttenuationAtEachVertex) {
    // A light at the eye, the quad's corners three times its depth away: each
    // corner sees the light at a third of full strength (N . L = 1/3),
    // halved by the constant attenuation, and Gouraud shading spreads that
    // over the quad.
    CreateSceneDevice();
    D3DMATERIAL8 material = {};
    material.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&material);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1, 0.5f, 0.25f, 1};
    light.Range = 1000;
    light.Attenuation0 = 2;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    ClearTo(0xFF000000);
    DrawFacingQuad(10, 0, 0, 0, -1, D3DFVF_XYZ | D3DFVF_NORMAL);
    ReadBack();
    const float kStrength = 1.0f / 3 / 2;
    ExpectInterior(
        {(int)std::lround(255 * kStrength), (int)std::lround(127.5f * kStrength), (int)std::lround(63.75f * kStrength)},
        2);
}

TEST_P(GlRender, SpecularIsAddedAfterTheStagesOnlyWithSpecularEnable) {
    // Power 0: the highlight is the light's specular times the material's at
    // every vertex that faces the light. A stage that selects a black texture
    // leaves the specular colour, which comes after the stages.
    CreateSceneDevice();
    D3DMATERIAL8 material = {};
    material.Specular = {0.25f, 0.5f, 1, 1};
    material.Power = 0;
    device->SetMaterial(&material);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Specular = {1, 1, 0.5f, 1};
    light.Direction = {0, 0, 1};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    IDirect3DTexture8* black = SolidTexture(device, 0xFF000000);
    ASSERT_NE(nullptr, black);
    device->SetTexture(0, black);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (BOOL specular : {FALSE, TRUE}) {
        SCOPED_TRACE(::testing::Message() << "SPECULARENABLE " << specular);
        device->SetRenderState(D3DRS_SPECULARENABLE, specular);
        ClearTo(0xFF808080);
        DrawFacingQuad(10, 0, 0, 0, -1, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        ReadBack();
        ExpectInterior(specular ? Rgb{64, 128, 128} : Rgb{0, 0, 0}, 2);
    }
    device->SetTexture(0, nullptr);
    black->Release();
}

TEST_P(GlRender, TextureStageModulatesSelectsOrIsDisabled) {
    CreateSceneDevice();
    IDirect3DTexture8* texture = SolidTexture(device, 0xFF40C080);
    ASSERT_NE(nullptr, texture);
    device->SetTexture(0, texture);
    const D3DCOLOR kVertex = 0xFF808040;
    struct Case {
        DWORD op, arg1, arg2;
        Rgb expected;
    } cases[] = {
        // Texel times vertex colour, channel by channel.
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, {0x40 * 0x80 / 255, 0xC0 * 0x80 / 255, 0x80 * 0x40 / 255}},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, {0x40 * 0x80 / 255, 0xC0 * 0x80 / 255, 0x80 * 0x40 / 255}},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, {0x40, 0xC0, 0x80}},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, {0x80, 0x80, 0x40}},
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, {0x80, 0x80, 0x40}},
        // Disabled: the vertex colour alone.
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, {0x80, 0x80, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "colour op " << c.op << ", args " << c.arg1 << ", " << c.arg2);
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        ClearTo(0xFF000000);
        DrawFacingQuad(10, kVertex);
        ReadBack();
        ExpectInterior(c.expected, 2);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_P(GlRender, TheSecondStageTakesTheFirstStagesResult) {
    // Both pipelines evaluate at least two stages (GetDeviceCaps says how
    // many): stage 1 modulates stage 0's texel by its own; disabling stage 1
    // ends the cascade after stage 0, disabling stage 0 before either.
    CreateSceneDevice();
    IDirect3DTexture8* first = SolidTexture(device, 0xFF80FF40);
    IDirect3DTexture8* second = SolidTexture(device, 0xFF8080FF);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    device->SetTexture(0, first);
    device->SetTexture(1, second);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    struct Case {
        DWORD firstOp, secondOp;
        Rgb expected;
    } cases[] = {
        {D3DTOP_SELECTARG1, D3DTOP_MODULATE, {0x80 * 0x80 / 255, 0xFF * 0x80 / 255, 0x40}},
        {D3DTOP_SELECTARG1, D3DTOP_DISABLE, {0x80, 0xFF, 0x40}},
        {D3DTOP_DISABLE, D3DTOP_MODULATE, {0x20, 0x40, 0x60}},  // the vertex colour alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage ops " << c.firstOp << ", " << c.secondOp);
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.firstOp);
        device->SetTextureStageState(1, D3DTSS_COLOROP, c.secondOp);
        ClearTo(0xFF000000);
        // Two coordinate sets, one for each stage.
        const DWORD kTwoSets = D3DFVF_XYZ | D3DFVF_DIFFUSE | 0x200;
        struct TwoSetVertex {
            float x, y, z;
            D3DCOLOR diffuse;
            float u0, v0, u1, v1;
        } quad[4] = {{-20, -20, 10, 0xFF204060, 0, 1, 0, 1},
                     {-20, 20, 10, 0xFF204060, 0, 0, 0, 0},
                     {20, -20, 10, 0xFF204060, 1, 1, 1, 1},
                     {20, 20, 10, 0xFF204060, 1, 0, 1, 0}};
        IDirect3DVertexBuffer8* buffer = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(sizeof quad, 0, kTwoSets, D3DPOOL_DEFAULT, &buffer));
        BYTE* data = nullptr;
        ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &data, 0));
        memcpy(data, quad, sizeof quad);
        buffer->Unlock();
        device->SetStreamSource(0, buffer, sizeof quad[0]);
        device->SetVertexShader(kTwoSets);
        EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
        ReadBack();
        ExpectInterior(c.expected, 2);
        device->SetStreamSource(0, nullptr, 0);
        buffer->Release();
    }
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    first->Release();
    second->Release();
}

TEST_P(GlRender, AStageWithoutATextureReadsOpaqueWhite) {
    CreateSceneDevice();
    ClearTo(0xFF000000);
    DrawFacingQuad(10, 0xFF806040);  // default stage 0: MODULATE, TEXTURE x CURRENT
    ReadBack();
    ExpectInterior({0x80, 0x60, 0x40}, 1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ClearTo(0xFF000000);
    DrawFacingQuad(10, 0xFF806040);
    ReadBack();
    ExpectInterior({255, 255, 255}, 0);
}

TEST_P(GlRender, MissingAlphaChannelsReadAsOpaque) {
    // X8 formats have no alpha: Direct3D reads 1 from an X8R8G8B8 texture and
    // back buffer, whatever the unused byte holds.
    CreateSceneDevice();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    ClearTo(0x00000000);  // alpha 0 asked for
    DrawFacingQuad(10, 0xFF40C080);
    ReadBack();
    ExpectInterior({0x40, 0xC0, 0x80}, 0);

    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<DWORD*>(locked.pBits) = 0x00FFFFFF;
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ClearTo(0xFF000000);
    DrawFacingQuad(10, 0xFFFFFFFF);
    ReadBack();
    ExpectInterior({255, 255, 255}, 0);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_P(GlRender, TextBlendIsSourceTimesInverseDestinationPlusDestinationTimesSourceAlpha) {
    CreateSceneDevice();
    // The bitmap font's text mode.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTCOLOR);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    const Rgb kDest = {0x40, 0x80, 0xC0};
    const Rgb kSource = {0xC8, 0x64, 0x20};
    for (int alpha : {255, 128, 0}) {
        SCOPED_TRACE(::testing::Message() << "source alpha " << alpha);
        ClearTo(D3DCOLOR_ARGB(255, kDest.r, kDest.g, kDest.b));
        DrawFacingQuad(10, D3DCOLOR_ARGB(alpha, kSource.r, kSource.g, kSource.b));
        ReadBack();
        auto blend = [alpha](int s, int d) { return (int)std::lround(s / 255.0 * (255 - d) + d * alpha / 255.0); };
        ExpectInterior({blend(kSource.r, kDest.r), blend(kSource.g, kDest.g), blend(kSource.b, kDest.b)}, 2);
    }
}

TEST_P(GlRender, DepthTestComparesDepthsWrittenEarlier) {
    CreateSceneDevice();  // ZFUNC LESS
    ClearTo(0xFF000000);
    DrawFacingQuad(5, 0xFFFF0000);
    DrawFacingQuad(10, 0xFF00FF00);  // behind: hidden
    DrawFacingQuad(5, 0xFF0000FF);   // equal: LESS fails
    ReadBack();
    ExpectInterior({255, 0, 0}, 0);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DrawFacingQuad(5, 0xFF0000FF);  // equal: LESSEQUAL passes
    ReadBack();
    ExpectInterior({0, 0, 255}, 0);
    // Without depth writes a near quad leaves the depth buffer as it was;
    // with them on again a near quad hides a farther one.
    ClearTo(0xFF000000);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawFacingQuad(5, 0xFFFF0000);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    DrawFacingQuad(10, 0xFF00FF00);
    ReadBack();
    ExpectInterior({0, 255, 0}, 0);
    DrawFacingQuad(8, 0xFF0000FF);
    DrawFacingQuad(9, 0xFFFF00FF);  // behind the blue one: hidden
    ReadBack();
    ExpectInterior({0, 0, 255}, 0);
    // Clear writes depth even while depth writes are off, as Direct3D does.
    ClearTo(0xFF000000);
    DrawFacingQuad(5, 0xFFFF0000);  // depth of the near quad
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawFacingQuad(5, 0xFFFF0000);  // a draw, so OpenGL has writes off too
    ClearTo(0xFF000000);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    DrawFacingQuad(50, 0xFF00FF00);
    ReadBack();
    ExpectInterior({0, 255, 0}, 0);
}

TEST_P(GlRender, DepthIsClippedToDirect3DsNearAndFarPlanes) {
    // Direct3D keeps 0 <= z <= w: here view depth 0.1 to 100. OpenGL's own
    // -w <= z would keep depth down to about 0.05.
    CreateSceneDevice();
    struct Case {
        float depth;
        bool drawn;
    } cases[] = {{0.07f, false}, {0.2f, true}, {99.0f, true}, {101.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth);
        ClearTo(0xFF000000);
        DrawFacingQuad(c.depth, 0xFFFFFFFF);
        ReadBack();
        ExpectInterior(c.drawn ? Rgb{255, 255, 255} : Rgb{0, 0, 0}, 0);
    }
}

TEST_P(GlRender, PixelCentresSitOnIntegerScreenCoordinates) {
    // Direct3D covers a pixel when its integer centre is inside: x from 9.25
    // to 19.25 covers columns 10 to 19 (OpenGL's own centres would give 9 to 18).
    CreateSceneDevice();
    UseScreenProjection();
    ClearTo(0xFF000000);
    DrawRect(9.25f, 5.25f, 19.25f, 15.25f, 0xFFFFFFFF);
    ReadBack();
    for (int y = 3; y < 18; ++y)
        for (int x = 7; x < 22; ++x) {
            bool inside = x >= 10 && x <= 19 && y >= 6 && y <= 15;
            ASSERT_EQ(inside ? 255 : 0, At(x, y).g) << "pixel " << x << ", " << y;
        }
}

TEST_P(GlRender, CullModesJudgeWindingAsSeenOnTheScreen) {
    CreateSceneDevice();
    UseScreenProjection();
    // Clockwise as seen: right along the top, then down to the left.
    Vertex clockwise[3] = {{20, 20, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                           {120, 20, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                           {20, 100, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
    Vertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        for (int winding = 0; winding < 2; ++winding) {
            SCOPED_TRACE(::testing::Message()
                         << "cull " << c.cull << (winding ? ", counter-clockwise" : ", clockwise"));
            ClearTo(0xFF000000);
            Draw(D3DPT_TRIANGLELIST, winding ? counterClockwise : clockwise, 3);
            ReadBack();
            bool drawn = winding ? c.counterClockwiseDrawn : c.clockwiseDrawn;
            EXPECT_EQ(drawn ? 255 : 0, At(40, 40).g);
        }
    }
}

TEST_P(GlRender, WireframeAndPointFillDrawOnlyEdgesOrVertices) {
    CreateSceneDevice();
    UseScreenProjection();
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    ClearTo(0xFF000000);
    // Edges on integer coordinates run through pixel centres.
    DrawRect(20, 20, 140, 100, 0xFFFFFFFF);
    ReadBack();
    // A row through the quad crosses its left edge, the diagonal and its right edge.
    int crossings = 0;
    for (int x = 0; x < kWidth; ++x)
        if (At(x, 60).g > 128 && (x == 0 || At(x - 1, 60).g <= 128)) ++crossings;
    EXPECT_EQ(3, crossings) << "edges crossed by row 60";
    EXPECT_EQ(0, At(40, 80).g) << "inside a triangle, away from its edges";
    EXPECT_EQ(255, At(20, 60).g) << "on the left edge";
    EXPECT_EQ(255, At(80, 60).g) << "on the diagonal";

    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
    ClearTo(0xFF000000);
    DrawRect(20, 20, 140, 100, 0xFFFFFFFF);
    ReadBack();
    int lit = 0;
    for (DWORD p : pixels) lit += Channels(p).g > 128;
    EXPECT_EQ(4, lit) << "one pixel per vertex";
    EXPECT_EQ(255, At(20, 20).g);
    EXPECT_EQ(255, At(140, 100).g);

    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    ClearTo(0xFF000000);
    DrawRect(20, 20, 140, 100, 0xFFFFFFFF);
    ReadBack();
    EXPECT_EQ(255, At(40, 80).g);
}

TEST_P(GlRender, FlatShadingTakesEachTrianglesFirstVertex) {
    CreateSceneDevice();
    UseScreenProjection();
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    Vertex strip[4] = {{0, 120, 0.5f, 0, 0, -1, 0xFFFF0000, 0, 0},
                       {0, 0, 0.5f, 0, 0, -1, 0xFF00FF00, 0, 0},
                       {160, 120, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0},
                       {160, 0, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLESTRIP, strip, 4);
    ReadBack();
    EXPECT_EQ(Describe({255, 0, 0}), Describe(At(20, 80))) << "first triangle: vertex 0";
    EXPECT_EQ(Describe({0, 255, 0}), Describe(At(140, 40))) << "second triangle: vertex 1";
}

TEST_P(GlRender, ClearTakesAnArgbWordAndRectanglesWithYDown) {
    CreateSceneDevice();
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF4020, 1.0f, 0));
    ReadBack();
    ExpectInterior({0xFF, 0x40, 0x20}, 0, 0);
    D3DRECT rect = {10, 20, 30, 40};
    ASSERT_EQ(D3D_OK, device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
    ReadBack();
    EXPECT_EQ(Describe({0, 255, 0}), Describe(At(15, 25)));
    EXPECT_EQ(Describe({0xFF, 0x40, 0x20}), Describe(At(15, kHeight - 25))) << "mirrored row";
    EXPECT_EQ(Describe({0xFF, 0x40, 0x20}), Describe(At(30, 25))) << "right edge is exclusive";
    EXPECT_EQ(Describe({0xFF, 0x40, 0x20}), Describe(At(15, 40))) << "bottom edge is exclusive";
}

TEST_P(GlRender, MipFilterPicksLevelsByMinification) {
    CreateSceneDevice();
    UseScreenProjection();
    // 64 x 64 with seven levels, each its own colour.
    const D3DCOLOR kLevelColors[7] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                      0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    ASSERT_EQ(7u, texture->GetLevelCount());
    for (UINT level = 0; level < 7; ++level) {
        D3DSURFACE_DESC desc;
        ASSERT_EQ(D3D_OK, texture->GetLevelDesc(level, &desc));
        EXPECT_EQ(64u >> level, desc.Width);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, texture->LockRect(level, &locked, nullptr, 0));
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = kLevelColors[level];
        ASSERT_EQ(D3D_OK, texture->UnlockRect(level));
    }
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    struct Case {
        DWORD mipFilter;
        float size;  // pixels the 64 texels are drawn over
        Rgb expected;
    } cases[] = {
        {D3DTEXF_NONE, 16, {255, 0, 0}},              // no mipmapping: level 0
        {D3DTEXF_POINT, 16, {0, 0, 255}},             // a quarter: level 2
        {D3DTEXF_POINT, 32, {0, 255, 0}},             // a half: level 1
        {D3DTEXF_LINEAR, 22.627417f, {0, 128, 128}},  // level 1.5: half green, half blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mip filter " << c.mipFilter << ", " << c.size << " pixels");
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, c.mipFilter);
        ClearTo(0xFF000000);
        DrawRect(40, 40, 40 + c.size, 40 + c.size, 0xFFFFFFFF);
        ReadBack();
        Rgb got = At(40 + (int)(c.size / 2), 40 + (int)(c.size / 2));
        EXPECT_TRUE(Near(got, c.expected, 8)) << "expected " << Describe(c.expected) << ", got " << Describe(got);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_P(GlRender, MagFilterStageStateSwitchesPointAndLinear) {
    // One texture, the filter set on the stage: point sampling of a 2 x 2
    // checker shows pure texels, linear their blend.
    CreateSceneDevice();
    UseScreenProjection();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    DWORD* row0 = static_cast<DWORD*>(locked.pBits);
    DWORD* row1 = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + locked.Pitch);
    row0[0] = row1[1] = 0x00FFFFFF;  // X8: the unused byte does not matter
    row0[1] = row1[0] = 0x00000000;
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Texel centres at pixel centres: the quad spans -0.5 .. 63.5 (Direct3D's offset).
    for (DWORD filter : {(DWORD)D3DTEXF_POINT, (DWORD)D3DTEXF_LINEAR}) {
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        ClearTo(0xFF000000);
        DrawRect(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
        ReadBack();
        if (filter == D3DTEXF_POINT) {
            EXPECT_EQ(255, At(15, 15).g) << "white texel";
            EXPECT_EQ(0, At(47, 15).g) << "black texel";
        } else {
            EXPECT_NEAR(128, At(31, 31).g, 4) << "between four texels";
            EXPECT_GT(At(15, 15).g, At(31, 15).g) << "linear blends toward the neighbour";
        }
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Pipelines, GlRender, ::testing::ValuesIn(kPipelineCases), PipelineCaseName);

}  // namespace
}  // namespace gltest
