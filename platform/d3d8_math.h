// Direct3D 8 arithmetic that needs no graphics API, shared by the OpenGL and
// WebGL backends: a flexible vertex format's layout, the vertices a draw
// reads, colours, the row-vector matrix product and Direct3D's clip space in GL's terms.
#pragma once

#include "platform/d3d8.h"

// A flexible vertex format as offsets into one vertex; valid false when the
// code holds something the backends do not draw (only D3DFVF_XYZ positions,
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

// Vertices drawn for a primitive count; 0 for an unknown type or a count whose
// vertices do not fit 32 bits.
UINT D3d8VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

// A D3DCOLOR (A, R, G, B bytes of a word) as R, G, B, A in [0, 1].
void D3d8ColorToFloats(D3DCOLOR color, float out[4]);

// out = a . b in Direct3D's row-vector convention.
void D3d8Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out);

// Direct3D clip space (z in [0, w], pixel centres on integers) to GL's: out =
// projection . adjustment for a viewport of width x height, z remapped onto
// [-w, w] unless the context clips z to [0, w] itself (zeroToOneDepth).
void D3d8AdjustProjectionForGl(const D3DMATRIX& projection, int width, int height, bool zeroToOneDepth, float out[16]);
