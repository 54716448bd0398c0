// BitmapFont: 256 glyph quads built once into a dynamic vertex buffer; a string
// costs one world transform and one two-triangle strip per character. Colour is
// per buffer: SetColor rewrites the diffuse words under a discard lock.
#include "overlay/bitmap_font.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "globals/globals.h"
#include "platform/d3dx8.h"

static_assert(sizeof(GlyphVertex) == 24, "GlyphVertex must match the 0x142 vertex layout");

namespace {

const UINT kGlyphVertices = 256 * 4;
// Drawn in place of a byte the glyph sets have no cell for.
const unsigned char kFallbackCode = '?';

// One colour channel: value times 255 in single precision, truncated toward
// zero, low 8 bits. Every float of magnitude 2^31 or more is a multiple of 256,
// so its low 8 bits are 0; that range (and NaN) is kept out of the int cast.
DWORD PackChannel(float value) {
    const float product = value * 255.0f;
    if (!(std::fabs(product) < 2147483648.0f)) return 0;
    return DWORD(static_cast<int32_t>(product)) & 0xFF;
}

}  // namespace

void WriteGlyphQuads(GlyphVertex* vertices) {
    for (int g = 0; g < 256; ++g) {
        const float cx = float(g % 16);
        const float cy = float(g / 16);
        const float left = cx * 0.0625f;
        const float bottom = (cy + 1.0f) * 0.0625f;
        const float top = bottom - 0.0625f;
        const float right = cx * 0.0625f + 0.0625f;
        GlyphVertex* v = vertices + 4 * g;
        // Bottom-left, top-left, bottom-right, top-right: one strip, upright.
        v[0].x = 0.0f;
        v[0].y = 0.0f;
        v[0].z = 0.0f;
        v[0].tu = left;
        v[0].tv = bottom;
        v[1].x = 0.0f;
        v[1].y = 16.0f;
        v[1].z = 0.0f;
        v[1].tu = left;
        v[1].tv = top;
        v[2].x = 16.0f;
        v[2].y = 0.0f;
        v[2].z = 0.0f;
        v[2].tu = right;
        v[2].tv = bottom;
        v[3].x = 16.0f;
        v[3].y = 16.0f;
        v[3].z = 0.0f;
        v[3].tu = right;
        v[3].tv = top;
    }
}

D3DCOLOR PackColor(float red, float green, float blue, float alpha) {
    return (PackChannel(alpha) << 24) | (PackChannel(red) << 16) | (PackChannel(green) << 8) | PackChannel(blue);
}

BitmapFont::BitmapFont(const char* fileName) : vertexData(nullptr), vertexBuffer(nullptr), failed(0) {
    D3DXMatrixIdentity(&savedProjection);
    D3DXMatrixIdentity(&savedWorld);
    if (!fontTexture.Load(fileName, kFilterTrilinear)) {
        failed = 1;
        return;
    }
    if (FAILED(g_device->CreateVertexBuffer(kGlyphBufferBytes, D3DUSAGE_DYNAMIC, kGlyphFvf, D3DPOOL_DEFAULT,
                                            &vertexBuffer))) {
        vertexBuffer = nullptr;
        failed = 1;
        return;
    }
    if (FAILED(vertexBuffer->Lock(0, kGlyphBufferBytes, &vertexData, 0))) {
        // The buffer stays; the destructor releases it.
        vertexData = nullptr;
        failed = 1;
        return;
    }
    GlyphVertex* vertices = reinterpret_cast<GlyphVertex*>(vertexData);
    WriteGlyphQuads(vertices);
    for (UINT i = 0; i < kGlyphVertices; ++i) vertices[i].diffuse = 0xFFFFFFFF;
    vertexBuffer->Unlock();
}

BitmapFont::~BitmapFont() {
    if (vertexBuffer) vertexBuffer->Release();
}

void BitmapFont::Begin() {
    fontTexture.Bind(0);
    // Texel times vertex colour; alpha from the vertex.
    g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    // src * (1 - dst) + dst * srcAlpha: a screen blend at alpha 1, so black
    // atlas texels leave the scene as it is.
    g_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    g_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTCOLOR);
    g_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
    g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    g_device->GetTransform(D3DTS_PROJECTION, &savedProjection);
    g_device->GetTransform(D3DTS_WORLD, &savedWorld);
    D3DXMATRIX textScreen;
    D3DXMatrixOrthoOffCenterLH(&textScreen, 0.0f, 800.0f, 0.0f, 600.0f, -1.0f, 1.0f);
    g_device->SetTransform(D3DTS_PROJECTION, &textScreen);
    g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void BitmapFont::End() {
    // Fixed values, not the ones Begin found; only the transforms go back.
    g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    g_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    g_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    g_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    g_device->SetTransform(D3DTS_PROJECTION, &savedProjection);
    g_device->SetTransform(D3DTS_WORLD, &savedWorld);
}

void BitmapFont::Print(int column, int row, const char* text, int glyphSet) {
    if (!vertexBuffer) return;  // a font whose construction failed draws nothing
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    // Wide integers: no overflow whatever the caller's cell.
    world._42 = float(584 - 16 * int64_t(row));
    g_device->SetStreamSource(0, vertexBuffer, sizeof(GlyphVertex));
    g_device->SetVertexShader(kGlyphFvf);
    if (!text) return;
    const UINT setBase = glyphSet != 0 ? 128 : 0;
    for (int64_t i = 0; text[i] != '\0'; ++i) {
        unsigned char code = static_cast<unsigned char>(text[i]);
        // Each set has cells for codes 32 to 127 only; any other byte would
        // reach unused rows or past the 256 quads.
        if (code < 32 || code > 127) code = kFallbackCode;
        world._41 = float(int64_t(column) + i) * 11.0f;
        g_device->SetTransform(D3DTS_WORLD, &world);
        g_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * (setBase + code - 32), 2);
    }
}

int BitmapFont::SetColor(float red, float green, float blue, float alpha) {
    if (!vertexBuffer) return 0;
    BYTE* p = nullptr;
    if (FAILED(vertexBuffer->Lock(0, kGlyphBufferBytes, &p, D3DLOCK_DISCARD))) return 0;
    if (!p) {
        vertexBuffer->Unlock();
        return 0;
    }
    const D3DCOLOR color = PackColor(red, green, blue, alpha);
    GlyphVertex* vertices = reinterpret_cast<GlyphVertex*>(p);
    // Storage at a new address holds none of the old quads.
    if (p != vertexData) WriteGlyphQuads(vertices);
    for (UINT i = 0; i < kGlyphVertices; ++i) vertices[i].diffuse = color;
    vertexBuffer->Unlock();
    return 1;
}
