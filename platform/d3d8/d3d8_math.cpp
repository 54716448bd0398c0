// The Direct3D 8 core's arithmetic (platform/d3d8/d3d8_math.h): pure
// functions on Direct3D's own records, no graphics API.
#include "platform/d3d8/d3d8_math.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/d3d8_defaults.h"

// Stateless helpers that turn Direct3D 8 values into the layouts, counts, matrices and index lists
// a GL backend needs. Results come back by value or through caller-owned outputs, and refusals are
// ordinary return values: an invalid layout, 0, -1 or D3DERR_INVALIDCALL. Both index builders take
// their triangles from ForEachTriangle, so wireframe edges and joined lists agree on order and
// winding. They append to the caller's vector, while D3d8LayoutTextureLevels replaces its
// contents. The level lists it builds are the kind D3d8UpdateTextureSkip compares.
D3d8VertexLayout D3d8ParseFvf(DWORD fvf) {
    const DWORD kPositionMask = 0x00E;  // D3DFVF_POSITION_MASK
    const DWORD kTexCountMask = 0xF00;  // D3DFVF_TEXCOUNT_MASK
    const DWORD kTexCountShift = 8;     // D3DFVF_TEXCOUNT_SHIFT
    const DWORD kTexSizeShift = 16;     // D3DFVF_TEXCOORDSIZEn bits, two per set
    D3d8VertexLayout layout;
    std::memset(&layout, 0, sizeof layout);
    const DWORD known = kPositionMask | D3DFVF_NORMAL | D3DFVF_DIFFUSE | kTexCountMask;
    // The field has four bits, so it can read up to 15 while the layout's arrays hold 8. At
    // exactly 8 sets the size bits fill the word and the shift in the second check would be by 32,
    // which is undefined, hence its sets < 8 guard.
    const UINT sets = (fvf & kTexCountMask) >> kTexCountShift;
    // Only the low 16 bits are tested for unknown flags, because the high half holds coordinate
    // sizes. A refused format returns the zeroed layout, so valid is false.
    if ((fvf & kPositionMask) != D3DFVF_XYZ || (fvf & ~known & 0xFFFF) || sets > 8) return layout;
    // Texture coordinate sizes of sets beyond the count must be zero.
    if (sets < 8 && (fvf >> (kTexSizeShift + 2 * sets))) return layout;
    // Position takes three floats, and the other parts follow in fixed order. Position, normal,
    // diffuse and one two-float set give offsets 12, 24 and 28 and a size of 36.
    UINT offset = 12;
    layout.hasNormal = (fvf & D3DFVF_NORMAL) != 0;
    if (layout.hasNormal) {
        layout.normalOffset = offset;
        offset += 12;
    }
    layout.hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0;
    if (layout.hasDiffuse) {
        layout.diffuseOffset = offset;
        offset += 4;
    }
    layout.texCoordSets = sets;
    for (UINT i = 0; i < sets; ++i) {
        // D3DFVF_TEXTUREFORMAT2 = 0, 3 = 1, 4 = 2, 1 = 3
        static const UINT kSizes[4] = {2, 3, 4, 1};
        layout.texCoordSize[i] = kSizes[(fvf >> (kTexSizeShift + 2 * i)) & 3];
        layout.texCoordOffset[i] = offset;
        offset += 4 * layout.texCoordSize[i];
    }
    layout.size = offset;
    layout.valid = true;
    return layout;
}

DWORD D3d8MultiSampleCount(const D3DPRESENT_PARAMETERS& p) {
    // The copy below takes four bytes, so an enum of another width would be read wrongly.
    static_assert(sizeof p.MultiSampleType == sizeof(DWORD), "enum is 32-bit");
    DWORD bits = 0;
    std::memcpy(&bits, &p.MultiSampleType, sizeof bits);
    return bits;
}

bool D3d8MultiSampleAllowed(const D3DPRESENT_PARAMETERS& p) {
    DWORD samples = D3d8MultiSampleCount(p);
    // One sample is refused. A negative setting arrives as a huge unsigned number and fails the
    // upper bound.
    return samples == 0 || (samples >= 2 && samples <= 16 && p.SwapEffect == D3DSWAPEFFECT_DISCARD);
}

UINT D3d8VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    // 64-bit arithmetic: a huge count must not wrap into a small one.
    const uint64_t count = primitiveCount;
    uint64_t vertices;
    switch (type) {
    case D3DPT_POINTLIST:
        vertices = count;
        break;
    case D3DPT_LINELIST:
        vertices = count * 2;
        break;
    case D3DPT_LINESTRIP:
        // Strips and fans share vertices, so zero primitives still yields 1 here and 2 for
        // triangle strips and fans.
        vertices = count + 1;
        break;
    case D3DPT_TRIANGLELIST:
        vertices = count * 3;
        break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        vertices = count + 2;
        break;
    default:
        return 0;
    }
    // For a triangle list, 0x55555555 primitives need exactly 0xFFFFFFFF vertices and pass; one
    // more would wrap to 2 in 32 bits and returns 0 instead.
    return vertices > 0xFFFFFFFFu ? 0 : (UINT)vertices;
}

void D3d8ColorToFloats(D3DCOLOR color, float out[4]) {
    // 0x80FF0000 becomes 1, 0, 0 and about 0.502: alpha is the top byte in the input but the last
    // float in the output.
    out[0] = (float)((color >> 16) & 0xFF) / 255.0f;
    out[1] = (float)((color >> 8) & 0xFF) / 255.0f;
    out[2] = (float)(color & 0xFF) / 255.0f;
    out[3] = (float)(color >> 24) / 255.0f;
}

void D3d8ColorValueToFloats(const D3DCOLORVALUE& color, float out[4]) {
    // Values are not clamped, so they may lie outside [0, 1].
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

void D3d8Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out) {
    // The product is built in a local so that out may be the same matrix as a or b.
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    *out = r;
}

void D3d8NormalMatrix(const D3DMATRIX& m, float out[9]) {
    // inverse(M)^T = cofactor(M) / det(M).
    const float a = m._11, b = m._12, c = m._13;
    const float d = m._21, e = m._22, f = m._23;
    const float g = m._31, h = m._32, i = m._33;
    // Cofactors are stored row by row. A scale of (2, 1, 1) gives the diagonal 1, 2, 2 and
    // determinant 2, hence 0.5, 1, 1.
    const float cof[9] = {e * i - f * h, f * g - d * i, d * h - e * g,  //
                          c * h - b * i, a * i - c * g, b * g - a * h,  //
                          b * f - c * e, c * d - a * f, a * e - b * d};
    // Expansion along the first row reuses the first three cofactors.
    const float det = a * cof[0] + b * cof[1] + c * cof[2];
    for (int k = 0; k < 9; ++k) out[k] = det != 0.0f ? cof[k] / det : 0.0f;
}

float D3d8SpotCutoffDegrees(const D3DLIGHT8& light) {
    // Phi is the full cone in radians: pi / 2 halves to 45 degrees.
    return std::min(std::max(light.Phi * 0.5f * 57.29578f, 0.0f), 90.0f);
}

float D3d8SpotExponent(const D3DLIGHT8& light) { return std::min(std::max(light.Falloff, 0.0f), 128.0f); }

namespace {

// Calls triangle(a, b, c) for each triangle of a draw, in the order and with
// the vertex order GL draws it (a strip's odd triangles begin with their
// second vertex, so all face alike).
template <typename Triangle>
void ForEachTriangle(D3DPRIMITIVETYPE type, UINT first, UINT count, Triangle triangle) {
    switch (type) {
    case D3DPT_TRIANGLELIST:
        // Testing v + 2 < count avoids the wrap that count - 2 would have for 0 or 1 vertices.
        // Leftover vertices are dropped: 7 give two triangles.
        for (UINT v = 0; v + 2 < count; v += 3) triangle(first + v, first + v + 1, first + v + 2);
        break;
    case D3DPT_TRIANGLESTRIP:
        for (UINT v = 0; v + 2 < count; ++v) {
            // Five vertices from 0 give (0, 1, 2), (2, 1, 3), (2, 3, 4). The swap leaves each
            // triangle's last vertex in place.
            if (v % 2)
                triangle(first + v + 1, first + v, first + v + 2);
            else
                triangle(first + v, first + v + 1, first + v + 2);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT v = 1; v + 1 < count; ++v) triangle(first, first + v, first + v + 1);
        break;
    default:
        break;
    }
}

}  // namespace

void D3d8TriangleEdges(D3DPRIMITIVETYPE type, UINT first, UINT count, std::vector<uint32_t>* indices) {
    ForEachTriangle(type, first, count, [indices](uint32_t a, uint32_t b, uint32_t c) {
        // Edges shared by neighbouring triangles are repeated, so a strip of 4 vertices adds 12
        // indices.
        const uint32_t edges[6] = {a, b, b, c, c, a};
        indices->insert(indices->end(), edges, edges + 6);
    });
}

void D3d8ListIndices(D3DPRIMITIVETYPE type, UINT first, UINT count, std::vector<uint32_t>* indices) {
    switch (type) {
    case D3DPT_POINTLIST:
    case D3DPT_LINELIST:
        for (UINT v = 0; v < count; ++v) indices->push_back(first + v);
        break;
    case D3DPT_LINESTRIP:
        // Four vertices become 0, 1, 1, 2, 2, 3; fewer than two add nothing.
        for (UINT v = 0; v + 1 < count; ++v) {
            indices->push_back(first + v);
            indices->push_back(first + v + 1);
        }
        break;
    default:
        ForEachTriangle(type, first, count, [indices](uint32_t a, uint32_t b, uint32_t c) {
            const uint32_t triangle[3] = {a, b, c};
            indices->insert(indices->end(), triangle, triangle + 3);
        });
        break;
    }
}

void D3d8AdjustProjectionForGl(const D3DMATRIX& projection, int width, int height, bool zeroToOneDepth, float out[16]) {
    // A Direct3D row-vector matrix has the memory layout of the GL
    // column-vector matrix it equals, so it is loaded untransposed. Appended
    // in clip space:
    // - pixel centres: Direct3D puts them on integer screen coordinates, GL
    //   half a pixel further on; moving everything half a pixel right and down
    //   (GL: up is +y) gives Direct3D's coverage and sampling.
    // - depth: Direct3D clips z to [0, w]; without a zero-to-one clip control,
    //   z' = 2z - w maps that onto GL's [-w, w].
    D3DMATRIX adjust = kIdentityMatrix;
    // With row vectors, z' = z * _33 + w * _43, so z = 0.25w becomes -0.5w when remapping.
    adjust._33 = zeroToOneDepth ? 1.0f : 2.0f;
    // Clip space is 2 units wide, so half a pixel is 1 / width. Row 4 is multiplied by w, which
    // keeps the shift constant after the perspective divide. A zero size gets no shift rather than
    // a division by zero.
    adjust._41 = width > 0 ? 1.0f / (float)width : 0.0f;
    adjust._42 = height > 0 ? -1.0f / (float)height : 0.0f;
    adjust._43 = zeroToOneDepth ? 0.0f : -1.0f;
    D3DMATRIX result;
    // The adjustment stands on the right so that it acts after the projection.
    D3d8Multiply(projection, adjust, &result);
    std::memcpy(out, result.m, sizeof result.m);
}

HRESULT D3d8CheckTexture(UINT width, UINT height, DWORD usage, D3DPOOL pool, UINT largestSide) {
    const UINT side = width > height ? width : height;
    if (width == 0 || height == 0 || side > largestSide || side > (1u << 16) || (usage & D3DUSAGE_RENDERTARGET) ||
        pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    // A dynamic texture is never managed.
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

size_t D3d8LayoutTextureLevels(UINT width, UINT height, UINT levels, UINT bytesPerPixel,
                               std::vector<D3d8TextureLevel>* out) {
    const UINT side = width > height ? width : height;
    // Counts the halvings until the longer side vanishes: 256 gives 9 levels, 5 gives 3 (5, 2, 1).
    // Sides that D3d8CheckTexture accepts keep the shift below 32.
    UINT chain = 1;
    while ((side >> chain) != 0) ++chain;
    const UINT count = levels && levels < chain ? levels : chain;
    out->clear();
    size_t offset = 0;
    for (UINT i = 0; i < count; ++i) {
        D3d8TextureLevel level;
        // The shorter side stays at 1 once it runs out: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        level.width = (width >> i) > 1 ? width >> i : 1;
        level.height = (height >> i) > 1 ? height >> i : 1;
        level.pitch = level.width * bytesPerPixel;
        level.offset = offset;
        level.locked = false;
        level.readOnly = false;
        // Widened before multiplying, so a large level does not overflow 32 bits where size_t is
        // wider.
        offset += (size_t)level.pitch * level.height;
        out->push_back(level);
    }
    return offset;
}

bool D3d8TextureLockable(D3DPOOL pool, DWORD usage) { return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC); }

int D3d8UpdateTextureSkip(D3DPOOL sourcePool, D3DFORMAT sourceFormat, const std::vector<D3d8TextureLevel>& source,
                          D3DPOOL destinationPool, D3DFORMAT destinationFormat,
                          const std::vector<D3d8TextureLevel>& destination) {
    // The level count must be checked before the subtraction below, which would otherwise wrap.
    if (sourcePool != D3DPOOL_SYSTEMMEM || destinationPool != D3DPOOL_DEFAULT || sourceFormat != destinationFormat ||
        source.size() < destination.size())
        return -1;
    // Both chains are aligned at their smallest level: a 256-sided source with 9 levels and a
    // 64-sided destination with 7 skip 2.
    const size_t skip = source.size() - destination.size();
    for (size_t i = 0; i < destination.size(); ++i) {
        const D3d8TextureLevel& from = source[skip + i];
        if (from.width != destination[i].width || from.height != destination[i].height || destination[i].locked)
            return -1;
    }
    return (int)skip;
}

void D3d8SurfaceDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT width, UINT height, UINT pitch,
                     D3DSURFACE_DESC* desc) {
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = pitch * height;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = width;
    desc->Height = height;
}

HRESULT D3d8LockOffset(const RECT* rect, UINT width, UINT height, UINT pitch, UINT bytesPerPixel, size_t* offset) {
    *offset = 0;
    if (!rect) return D3D_OK;
    // Signs and order are tested first, so the casts to unsigned only see positive edges. With a
    // pitch of 64 and 4 bytes per pixel, left 4 and top 2 give 2 * 64 + 4 * 4 = 144. A refusal
    // leaves the offset at 0.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        (UINT)rect->right > width || (UINT)rect->bottom > height)
        return D3DERR_INVALIDCALL;
    *offset = (size_t)rect->top * pitch + (size_t)rect->left * bytesPerPixel;
    return D3D_OK;
}
