// Direct3D 8 arithmetic that needs no graphics API, for the Direct3D 8 core in
// both GL dialects: a flexible vertex format's layout, the vertices a draw
// reads, colours, the row-vector matrix product and the normals' matrix,
// Direct3D's clip space in GL's terms, the edges of triangles, and the
// texture rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8.h"

// A flexible vertex format as offsets into one vertex; valid false when the
// code holds something the device does not draw (only D3DFVF_XYZ positions,
// normals, diffuse colours and up to eight coordinate sets).
struct D3d8VertexLayout {
    bool valid;
    bool hasNormal;
    bool hasDiffuse;
    UINT texCoordSets;
    UINT texCoordSize[8];
    UINT normalOffset;
    UINT diffuseOffset;
    UINT texCoordOffset[8];
    UINT size;  // bytes of one vertex
};
D3d8VertexLayout D3d8ParseFvf(DWORD fvf);

// The multisample type as the integer the caller stored, its sample count:
// read as bytes, since a value outside the enumeration (a negative setting)
// loaded as the enum would be undefined.
DWORD D3d8MultiSampleCount(const D3DPRESENT_PARAMETERS& params);
// Whether Direct3D 8 takes that multisample type at all: none, or 2 to 16
// samples with the discard swap effect. Whether the context offers the count
// is the device's to ask.
bool D3d8MultiSampleAllowed(const D3DPRESENT_PARAMETERS& params);

// Vertices drawn for a primitive count; 0 for an unknown type or a count whose
// vertices do not fit 32 bits.
UINT D3d8VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

// A D3DCOLOR (A, R, G, B bytes of a word) as R, G, B, A in [0, 1].
void D3d8ColorToFloats(D3DCOLOR color, float out[4]);
// A D3DCOLORVALUE as R, G, B, A.
void D3d8ColorValueToFloats(const D3DCOLORVALUE& color, float out[4]);

// out = a . b in Direct3D's row-vector convention.
void D3d8Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out);

// The matrix that carries normals through m's upper 3 x 3: its inverse
// transposed, in the same row-vector layout (zero for a singular m).
void D3d8NormalMatrix(const D3DMATRIX& m, float out[9]);

// A spot light's cone as GL's fixed function draws it, for both pipelines:
// one cutoff at half the outer angle Phi (degrees, at most 90), and the
// falloff as the exponent (0 to 128); the inner angle Theta has no part.
float D3d8SpotCutoffDegrees(const D3DLIGHT8& light);
float D3d8SpotExponent(const D3DLIGHT8& light);

// Appends the line list that draws the edges of every triangle of a triangle
// list, strip or fan of count vertices starting at first; nothing for other
// types.
void D3d8TriangleEdges(D3DPRIMITIVETYPE type, UINT first, UINT count, std::vector<uint32_t>* indices);
// Appends the draw's primitives as a list of the same kind, so that draws of
// strips and fans can be joined into one: the triangles of a triangle list,
// strip or fan in the order and winding GL draws them, the lines of a line
// list or strip, the points of a point list.
void D3d8ListIndices(D3DPRIMITIVETYPE type, UINT first, UINT count, std::vector<uint32_t>* indices);

// Direct3D clip space (z in [0, w], pixel centres on integers) to GL's: out =
// projection . adjustment for a viewport of width x height, z remapped onto
// [-w, w] unless the context clips z to [0, w] itself (zeroToOneDepth).
void D3d8AdjustProjectionForGl(const D3DMATRIX& projection, int width, int height, bool zeroToOneDepth, float out[16]);

// One level of a texture's system-memory copy.
struct D3d8TextureLevel {
    UINT width, height, pitch;
    size_t offset;  // from the start of the texture's memory
    bool locked;
    bool readOnly;
};

// Direct3D 8's refusals for a new texture of a format the device takes:
// an empty or too large side (largestSide), a render target, the scratch pool,
// a dynamic managed texture. D3D_OK or D3DERR_INVALIDCALL.
HRESULT D3d8CheckTexture(UINT width, UINT height, DWORD usage, D3DPOOL pool, UINT largestSide);

// The levels of a width x height texture (levels 0: the whole chain down to
// 1 x 1), laid out one after the other; returns the bytes they take.
size_t D3d8LayoutTextureLevels(UINT width, UINT height, UINT levels, UINT bytesPerPixel,
                               std::vector<D3d8TextureLevel>* out);

// Whether LockRect may hand out a level: Direct3D 8 locks a default-pool
// texture only when it was made dynamic.
bool D3d8TextureLockable(D3DPOOL pool, DWORD usage);

// UpdateTexture's rules: system memory to the default pool, one format, and
// the source's last levels matching the destination's level by level, none of
// the destination's locked. The number of the source's first levels to skip,
// or -1 when the copy is refused.
int D3d8UpdateTextureSkip(D3DPOOL sourcePool, D3DFORMAT sourceFormat, const std::vector<D3d8TextureLevel>& source,
                          D3DPOOL destinationPool, D3DFORMAT destinationFormat,
                          const std::vector<D3d8TextureLevel>& destination);

// The description of a surface or texture level held in system memory rows of
// pitch bytes.
void D3d8SurfaceDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT width, UINT height, UINT pitch,
                     D3DSURFACE_DESC* desc);

// The byte offset of a LockRect rectangle (null: the whole surface) in rows of
// pitch bytes; D3DERR_INVALIDCALL for an empty rectangle or one reaching past
// width x height.
HRESULT D3d8LockOffset(const RECT* rect, UINT width, UINT height, UINT pitch, UINT bytesPerPixel, size_t* offset);
