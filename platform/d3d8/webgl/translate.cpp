// Direct3D 8 enums and records turned into their WebGL 2 equivalents: pure
// functions with no GL calls. The choices are the OpenGL backend's
// (platform/d3d8/desktop/translate.cpp), restated over OpenGL ES 3's headers, which
// cannot be included beside the desktop ones; what needs no GL enum at all is
// shared in platform/d3d8/d3d8_math.h.
#include <cstring>

#include "platform/trace.h"
#include "platform/win32/web/web_backend.h"
#include "platform/d3d8/webgl/webgl_private.h"

// An unknown factor is traced and replaced by GL_ONE, so the caller gets a valid enum in any case.
GLenum WglBlendFactor(DWORD blend) {
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        Trace(kTraceWebgl, "blend factor %u not supported", (unsigned)blend);
        return GL_ONE;
    }
}

GLenum WglCompareFunc(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    case D3DCMP_ALWAYS:
        return GL_ALWAYS;
    default:
        Trace(kTraceWebgl, "compare function %u not supported", (unsigned)func);
        return GL_LEQUAL;
    }
}

GLenum WglCullFace(DWORD cull) {
    // Winding is judged on the picture as shown: Direct3D's front faces run
    // clockwise, GL's (GL_CCW, kept) counter-clockwise, so culling Direct3D's
    // counter-clockwise faces culls GL's front faces.
    switch (cull) {
    // 0 is no GL face; the caller must switch culling off instead of passing it to glCullFace.
    case D3DCULL_NONE:
        return 0;
    case D3DCULL_CW:
        return GL_BACK;
    case D3DCULL_CCW:
        return GL_FRONT;
    // An unknown mode is treated as D3DCULL_CCW, which is Direct3D's default.
    default:
        Trace(kTraceWebgl, "cull mode %u not supported", (unsigned)cull);
        return GL_FRONT;
    }
}

// Direct3D sets the filter within a level and the one between levels separately; GL joins them in
// one enum, named in that order. LINEAR with mip POINT thus becomes GL_LINEAR_MIPMAP_NEAREST. With
// mip NONE the result has no MIPMAP part, so GL samples the base level alone.
GLenum WglMinFilter(DWORD minFilter, DWORD mipFilter) {
    // Any other minification filter, an anisotropic one included, counts as nearest.
    const bool linear = minFilter == D3DTEXF_LINEAR;
    switch (mipFilter) {
    case D3DTEXF_NONE:
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        Trace(kTraceWebgl, "mip filter %u not supported", (unsigned)mipFilter);
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

// The fallback is the opposite of the minification one: whatever is not POINT becomes linear.
GLenum WglMagFilter(DWORD magFilter) { return magFilter == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR; }

GLenum WglAddressMode(DWORD address) {
    switch (address) {
    case D3DTADDRESS_WRAP:
        return GL_REPEAT;
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    // Falls back to wrapping, which is the default in both Direct3D and GL.
    default:
        Trace(kTraceWebgl, "texture address mode %u not supported", (unsigned)address);
        return GL_REPEAT;
    }
}

GLenum WglPrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    // The list shares its case with unknown types, which are drawn as triangles without a trace.
    case D3DPT_TRIANGLELIST:
    default:
        return GL_TRIANGLES;
    }
}

GLenum WglColorBufferFormat(D3DFORMAT format) {
    // X8 formats get no alpha channel so that destination alpha reads as 1.
    switch (format) {
    case D3DFMT_R5G6B5:
        return GL_RGB565;
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
        return GL_RGB8;
    case D3DFMT_A8R8G8B8:
        return GL_RGBA8;
    case D3DFMT_A1R5G5B5:
        return GL_RGB5_A1;
    default:
        // X1R5G5B5 has no renderable WebGL format without alpha.
        Trace(kTraceWebgl, "back buffer format %d not supported", (int)format);
        return 0;
    }
}

GLenum WglDepthBufferFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    case D3DFMT_D24S8:
        return GL_DEPTH24_STENCIL8;
    default:
        Trace(kTraceWebgl, "depth format %d not supported", (int)format);
        return 0;
    }
}

// WglTexture::Init refuses a format that gives 0 here. A format added to this switch also needs a
// case in WglTexture::Upload, or its levels would get no GL storage.
UINT WglTextureBytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
        return 2;
    default:
        Trace(kTraceWebgl, "texture format %d not supported", (int)format);
        return 0;
    }
}

// A shorter list than the one for textures: WglSurface::Init refuses 24-bit and 5-5-5 images.
UINT WglSurfaceBytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
        return 2;
    default:
        Trace(kTraceWebgl, "image surface format %d not supported", (int)format);
        return 0;
    }
}

// An unsupported format is traced but its layout is still returned, so callers must check valid
// before using it.
D3d8VertexLayout WglParseFvf(DWORD fvf) {
    const D3d8VertexLayout layout = D3d8ParseFvf(fvf);
    if (!layout.valid) TraceUnhandled(kTraceWebgl, "vertex format", fvf);
    return layout;
}

// Normals need this matrix because uneven scaling would tilt them off their surface. For a scale
// of 2 along x the cofactors on the diagonal are 1, 2, 2 and the determinant is 2, giving 0.5, 1,
// 1.
void WglNormalMatrix(const D3DMATRIX& m, float out[9]) {
    // inverse(M)^T = cofactor(M) / det(M).
    const float a = m._11, b = m._12, c = m._13;
    const float d = m._21, e = m._22, f = m._23;
    const float g = m._31, h = m._32, i = m._33;
    // Each row is the cross product of the other two rows of M, taken in cyclic order.
    const float cof[9] = {e * i - f * h, f * g - d * i, d * h - e * g,  //
                          c * h - b * i, a * i - c * g, b * g - a * h,  //
                          b * f - c * e, c * d - a * f, a * e - b * d};
    // Expands along the first row, reusing the three cofactors already worked out for it.
    const float det = a * cof[0] + b * cof[1] + c * cof[2];
    // A singular matrix gives zeros instead of a division by zero. The shader's normal is then
    // zero, each light adds nothing and the ambient term remains.
    for (int k = 0; k < 9; ++k) out[k] = det != 0.0f ? cof[k] / det : 0.0f;
}

// Each triangle adds six indices, two per edge, for drawing as GL_LINES. An edge shared by two
// triangles is listed twice. The old contents are cleared first, so one vector can serve many
// draws.
void WglTriangleEdges(D3DPRIMITIVETYPE type, UINT first, UINT count, std::vector<uint32_t>* indices) {
    indices->clear();
    auto triangle = [indices](uint32_t a, uint32_t b, uint32_t c) {
        const uint32_t edges[6] = {a, b, b, c, c, a};
        indices->insert(indices->end(), edges, edges + 6);
    };
    switch (type) {
    case D3DPT_TRIANGLELIST:
        // Written as v + 2 < count because count - 2 would wrap for fewer than 3 vertices.
        // Vertices left over are ignored: a count of 7 gives two triangles.
        for (UINT v = 0; v + 2 < count; v += 3) triangle(first + v, first + v + 1, first + v + 2);
        break;
    case D3DPT_TRIANGLESTRIP:
        // Each vertex after the second adds a triangle: first 10 and count 4 give 10, 11, 12 and
        // 11, 12, 13. The alternating winding of a strip does not matter for lines, so no vertices
        // are swapped.
        for (UINT v = 0; v + 2 < count; ++v) triangle(first + v, first + v + 1, first + v + 2);
        break;
    case D3DPT_TRIANGLEFAN:
        // Each triangle starts from the first vertex, so a count of 5 gives three, with v running
        // from 1 to 3.
        for (UINT v = 1; v + 1 < count; ++v) triangle(first, first + v, first + v + 1);
        break;
    default:
        break;
    }
}
