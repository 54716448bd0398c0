// Direct3D 8 enums and records turned into their OpenGL equivalents: pure
// functions with no GL calls, so they can be tested without a context.
#include <cmath>
#include <cstring>

#include "platform/d3d8/desktop/gl_private.h"

// Maps Direct3D 8 enum values to OpenGL ones through stateless switches, so calls may come in any
// order. A value outside a table is traced first. The format functions then return an empty result
// that the caller must test, while the state functions return a fallback that leaves drawing
// possible. The functions at the end hand vertex counts, vertex formats, colours and matrices to
// the D3d8 helpers.
GlPixelFormat GlTextureFormat(D3DFORMAT format) {
    // Direct3D names channels from the most significant bit of a little-endian
    // word, so A8R8G8B8 is B, G, R, A in memory: GL's BGRA order.
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case D3DFMT_X8R8G8B8:
        // The transfer still reads four bytes a pixel, but GL_RGB8 drops the fourth, so sampled
        // alpha is 1 whatever the X byte holds.
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case D3DFMT_R8G8B8:
        return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3};
    case D3DFMT_R5G6B5:
        // The packed type takes red from the top five bits, as Direct3D does, so 0xF800 is pure
        // red and no BGR order is needed.
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case D3DFMT_A1R5G5B5:
        // With _REV the first component, blue, sits in the lowest bits and alpha in bit 15: 0x8000
        // is opaque black, 0x7C00 is red with alpha 0.
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    case D3DFMT_X1R5G5B5:
        return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    default:
        TraceUnhandled(kTraceGl, "texture format", format);
        return {0, 0, 0, 0};
    }
}

// Accepts fewer formats than textures do: R8G8B8 and the 5-5-5 formats are refused here although
// GlTextureFormat knows them.
GlPixelFormat GlSurfaceFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
        return GlTextureFormat(format);
    default:
        TraceUnhandled(kTraceGl, "image surface format", format);
        return {0, 0, 0, 0};
    }
}

GLenum GlColorBufferFormat(D3DFORMAT format) {
    // X8 formats get no alpha channel so that destination alpha reads as 1,
    // as it does in Direct3D.
    switch (format) {
    case D3DFMT_R5G6B5:
        return GL_RGB565;
    case D3DFMT_R8G8B8:
    // Both share one entry because a colour buffer's format fixes the channels stored, not the
    // layout of pixels in client memory.
    case D3DFMT_X8R8G8B8:
        return GL_RGB8;
    case D3DFMT_A8R8G8B8:
        return GL_RGBA8;
    case D3DFMT_X1R5G5B5:
        return GL_RGB5;
    case D3DFMT_A1R5G5B5:
        return GL_RGB5_A1;
    default:
        TraceUnhandled(kTraceGl, "back buffer format", format);
        // CheckParameters in device.cpp tests for this 0 and fails device creation before a
        // context is opened.
        return 0;
    }
}

GLenum GlDepthBufferFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    case D3DFMT_D24S8:
        // Clear in device.cpp compares the depth format with this exact value before it allows a
        // stencil clear.
        return GL_DEPTH24_STENCIL8;
    default:
        TraceUnhandled(kTraceGl, "depth format", format);
        return 0;
    }
}

// Runs the other way from its neighbours, from a display's bit depth to a Direct3D format.
D3DFORMAT GlDisplayFormat(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 24:
    case 32:
        return D3DFMT_X8R8G8B8;
    case 16:
        return D3DFMT_R5G6B5;
    case 15:
        return D3DFMT_X1R5G5B5;
    default:
        TraceUnhandled(kTraceGl, "display bits per pixel", (DWORD)bitsPerPixel);
        return D3DFMT_UNKNOWN;
    }
}

// The values cannot be passed through: D3DBLEND_ZERO is 1, which OpenGL would read as GL_ONE.
GLenum GlBlendFactor(DWORD blend) {
    switch (blend) {
    case D3DBLEND_ZERO:  // D3DBLEND_ZERO = 1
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
        TraceUnhandled(kTraceGl, "blend factor", blend);
        return GL_ONE;
    }
}

// Both APIs list the functions in the same order, but from 1 and from 0x0200: D3DCMP_LESSEQUAL, 4,
// becomes GL_LEQUAL, 0x0203. The explicit cases let a value such as 0 be traced.
GLenum GlCompareFunc(DWORD func) {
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
        TraceUnhandled(kTraceGl, "compare function", func);
        return GL_LEQUAL;
    }
}

GLenum GlPolygonMode(DWORD fill) {
    switch (fill) {
    case D3DFILL_POINT:
        return GL_POINT;
    case D3DFILL_WIREFRAME:
        return GL_LINE;
    case D3DFILL_SOLID:
        return GL_FILL;
    default:
        TraceUnhandled(kTraceGl, "fill mode", fill);
        return GL_FILL;
    }
}

GLenum GlShadeModel(DWORD shade) {
    switch (shade) {
    case D3DSHADE_FLAT:
        return GL_FLAT;
    case D3DSHADE_GOURAUD:
        return GL_SMOOTH;
    default:
        TraceUnhandled(kTraceGl, "shade mode", shade);
        return GL_SMOOTH;
    }
}

GLenum GlCullFace(DWORD cull) {
    // Winding is judged on the picture as shown, the same for both: Direct3D's
    // front faces run clockwise, OpenGL's (GL_CCW, kept) counter-clockwise.
    // Culling Direct3D's counter-clockwise faces culls OpenGL's front faces.
    switch (cull) {
    case D3DCULL_NONE:
        // 0 is no face glCullFace accepts; it tells the caller to disable culling.
        return 0;
    case D3DCULL_CW:
        return GL_BACK;
    case D3DCULL_CCW:
        return GL_FRONT;
    default:
        TraceUnhandled(kTraceGl, "cull mode", cull);
        return GL_FRONT;
    }
}

GLenum GlFogMode(DWORD fog) {
    switch (fog) {
    case D3DFOG_NONE:
        // 0 means fog off and must not reach OpenGL as a mode; an unknown mode below gives the
        // same answer.
        return 0;
    case D3DFOG_EXP:
        return GL_EXP;
    case D3DFOG_EXP2:
        return GL_EXP2;
    case D3DFOG_LINEAR:
        return GL_LINEAR;
    default:
        TraceUnhandled(kTraceGl, "fog mode", fog);
        return 0;
    }
}

GLenum GlCombineOp(DWORD op) {
    switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
        // GL_REPLACE passes on its first source, so which argument was selected is lost here: the
        // caller must put argument 2 in that place for SELECTARG2.
        return GL_REPLACE;
    case D3DTOP_MODULATE:
        return GL_MODULATE;
    default:
        TraceUnhandled(kTraceGl, "texture operation", op);
        return GL_MODULATE;
    }
}

GLenum GlCombineSource(DWORD arg) {
    // Modifier bits (complement, alpha replicate) are not supported.
    if (arg & ~0xFu) TraceUnhandled(kTraceGl, "texture argument modifier", arg & ~0xFu);
    // The low four bits name the source. D3DTA_TEXTURE with the complement bit, 0x12, is traced
    // above and then treated as plain GL_TEXTURE.
    switch (arg & 0xF) {
    case D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    case D3DTA_CURRENT:
        return GL_PREVIOUS;  // on unit 0 this is the primary colour, as in Direct3D
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    default:
        TraceUnhandled(kTraceGl, "texture argument", arg);
        return GL_PREVIOUS;
    }
}

GLenum GlMinFilter(DWORD minFilter, DWORD mipFilter) {
    // Direct3D keeps minification and mip filtering apart; OpenGL folds them
    // into one minification filter.
    bool linear = minFilter == D3DTEXF_LINEAR;
    // Any filter other than linear counts as point from here on, so an anisotropic request is
    // traced and gives a nearest filter.
    if (minFilter != D3DTEXF_POINT && minFilter != D3DTEXF_LINEAR) TraceUnhandled(kTraceGl, "min filter", minFilter);
    switch (mipFilter) {
    case D3DTEXF_NONE:
        // Without a MIPMAP filter OpenGL samples the base level alone, so the texture needs no
        // further levels.
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        // The first word of the GL name is the filter within a level, the last the choice between
        // levels.
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        TraceUnhandled(kTraceGl, "mip filter", mipFilter);
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

GLenum GlMagFilter(DWORD magFilter) {
    switch (magFilter) {
    case D3DTEXF_POINT:
        return GL_NEAREST;
    case D3DTEXF_LINEAR:
        return GL_LINEAR;
    default:
        TraceUnhandled(kTraceGl, "mag filter", magFilter);
        return GL_LINEAR;
    }
}

GLenum GlAddressMode(DWORD address) {
    switch (address) {
    case D3DTADDRESS_WRAP:
        return GL_REPEAT;
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        // Clamping to the edge repeats the border texels and never blends in a border colour.
        return GL_CLAMP_TO_EDGE;
    default:
        TraceUnhandled(kTraceGl, "texture address mode", address);
        return GL_REPEAT;
    }
}

GLenum GlPrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        // GL_POINTS is 0, so no sentinel: GlVertexCount refuses the type.
        TraceUnhandled(kTraceGl, "primitive type", type);
        return GL_TRIANGLES;
    }
}

// OpenGL draws count vertices where Direct3D counts primitives: four triangles take 12 vertices as
// a list but 6 as a strip.
UINT GlVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) { return D3d8VertexCount(type, primitiveCount); }

GlVertexLayout GlParseFvf(DWORD fvf) {
    GlVertexLayout layout = D3d8ParseFvf(fvf);
    // The layout is returned even when it is invalid, so callers must check valid before using it.
    if (!layout.valid) TraceUnhandled(kTraceGl, "vertex format", fvf);
    return layout;
}

void GlColorToFloats(D3DCOLOR color, float out[4]) { D3d8ColorToFloats(color, out); }

void GlMultiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out) { D3d8Multiply(a, b, out); }

// zeroToOneDepth must match the context's clip control: Direct3D projections give z from 0 to w,
// while OpenGL by default clips from -w to w.
void GlAdjustProjection(const D3DMATRIX& projection, int width, int height, bool zeroToOneDepth, float out[16]) {
    D3d8AdjustProjectionForGl(projection, width, height, zeroToOneDepth, out);
}
