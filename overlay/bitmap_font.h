// Bitmap font: 256 prebuilt glyph quads in one dynamic vertex buffer, drawn
// on a fixed 800 x 600 text screen with cells 11 wide and 16 high.
#pragma once

#include "overlay/texture_holder.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

// One glyph vertex, format D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct GlyphVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    float tu, tv;
};

const DWORD kGlyphFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
const UINT kGlyphBufferBytes = 256 * 4 * sizeof(GlyphVertex);       // 24576

// Writes the positions and texture coordinates of the 256 quads (colours untouched).
void WriteGlyphQuads(GlyphVertex* vertices);
// Colour word from floats: each channel times 255, truncated, low 8 bits.
D3DCOLOR PackColor(float red, float green, float blue, float alpha);

class BitmapFont {
public:
    // Any failure (atlas, vertex buffer, its lock) raises failed and stops.
    explicit BitmapFont(const char* fileName);
    virtual ~BitmapFont();

    void Begin();
    void End();
    // Bytes without a cell in the glyph sets (0-31, 128-255) draw the set's '?';
    // a nonzero glyphSet selects set 1.
    void Print(int column, int row, const char* text, int glyphSet);
    int SetColor(float red, float green, float blue, float alpha);

    TextureHolder fontTexture;
    D3DXMATRIX savedProjection;
    D3DXMATRIX savedWorld;
    BYTE* vertexData;
    IDirect3DVertexBuffer8* vertexBuffer;
    // Raised by a construction step that failed; the owner reports it.
    int failed;

private:
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
};
