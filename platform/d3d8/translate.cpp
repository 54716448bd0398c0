// Direct3D 8 enums and records turned into their GL equivalents, for both
// dialects: pure functions with no GL calls, so they can be tested without a
// context. Where the dialects differ (KORVALEN_GLES: WebGL 2's OpenGL ES 3),
// the switch says so; an unknown value is reported once and read as the
// device does on every platform.
#include "platform/d3d8/d3d8_private.h"

#ifndef KORVALEN_GLES
GlPixelFormat GlTextureFormat(D3DFORMAT format) {
    // Direct3D names channels from the most significant bit of a little-endian
    // word, so A8R8G8B8 is B, G, R, A in memory: desktop GL's BGRA order.
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, GlConversion::kNone};
    case D3DFMT_X8R8G8B8:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4, GlConversion::kNone};
    case D3DFMT_R8G8B8:
        return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, GlConversion::kNone};
    case D3DFMT_R5G6B5:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, GlConversion::kNone};
    case D3DFMT_A1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, GlConversion::kNone};
    case D3DFMT_X1R5G5B5:
        return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, GlConversion::kNone};
    default:
        TraceUnhandled(kTraceD3d8, "texture format", format);
        return {0, 0, 0, 0, GlConversion::kNone};
    }
}
#else
GlPixelFormat GlTextureFormat(D3DFORMAT format) {
    // OpenGL ES has no BGRA and no 1-5-5-5 layout: those levels are uploaded
    // as R, G, B[, A] bytes converted from Direct3D's memory. 5-6-5 has the
    // same layout in both.
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, GlConversion::kBgraToRgba};
    case D3DFMT_X8R8G8B8:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 4, GlConversion::kBgrxToRgb};
    case D3DFMT_R8G8B8:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, GlConversion::kBgrToRgb};
    case D3DFMT_R5G6B5:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, GlConversion::kNone};
    case D3DFMT_A1R5G5B5:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2, GlConversion::kArgb1555ToRgba};
    case D3DFMT_X1R5G5B5:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 2, GlConversion::kXrgb1555ToRgb};
    default:
        TraceUnhandled(kTraceD3d8, "texture format", format);
        return {0, 0, 0, 0, GlConversion::kNone};
    }
}
#endif

size_t GlConvertedSize(GlConversion conversion, size_t pixels) {
    switch (conversion) {
    case GlConversion::kBgraToRgba:
    case GlConversion::kArgb1555ToRgba:
        return pixels * 4;
    case GlConversion::kBgrxToRgb:
    case GlConversion::kBgrToRgb:
    case GlConversion::kXrgb1555ToRgb:
        return pixels * 3;
    case GlConversion::kNone:
        break;
    }
    return 0;
}

void GlConvertPixels(GlConversion conversion, const BYTE* source, size_t pixels, BYTE* dest) {
    switch (conversion) {
    case GlConversion::kBgraToRgba:
        for (size_t i = 0; i < pixels; ++i, source += 4, dest += 4) {
            dest[0] = source[2];
            dest[1] = source[1];
            dest[2] = source[0];
            dest[3] = source[3];
        }
        break;
    case GlConversion::kBgrxToRgb:
    case GlConversion::kBgrToRgb: {
        const size_t step = conversion == GlConversion::kBgrxToRgb ? 4 : 3;
        for (size_t i = 0; i < pixels; ++i, source += step, dest += 3) {
            dest[0] = source[2];
            dest[1] = source[1];
            dest[2] = source[0];
        }
        break;
    }
    case GlConversion::kArgb1555ToRgba:
    case GlConversion::kXrgb1555ToRgb: {
        // Five bits widened to eight as GL reads them: v * 255 / 31.
        const bool alpha = conversion == GlConversion::kArgb1555ToRgba;
        for (size_t i = 0; i < pixels; ++i, source += 2) {
            const unsigned word = source[0] | source[1] << 8;
            *dest++ = (BYTE)(((word >> 10) & 31) * 255 / 31);
            *dest++ = (BYTE)(((word >> 5) & 31) * 255 / 31);
            *dest++ = (BYTE)((word & 31) * 255 / 31);
            if (alpha) *dest++ = (word & 0x8000) ? 255 : 0;
        }
        break;
    }
    case GlConversion::kNone:
        break;
    }
}

UINT GlSurfaceBytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
        return 2;
    default:
        TraceUnhandled(kTraceD3d8, "image surface format", format);
        return 0;
    }
}

GLenum GlColorBufferFormat(D3DFORMAT format) {
    // X8 formats get no alpha channel so that destination alpha reads as 1,
    // as it does in Direct3D.
    switch (format) {
    case D3DFMT_R5G6B5:
        return GL_RGB565;
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
        return GL_RGB8;
    case D3DFMT_A8R8G8B8:
        return GL_RGBA8;
#ifndef KORVALEN_GLES
    case D3DFMT_X1R5G5B5:  // OpenGL ES has no renderable 5-5-5 format without alpha
        return GL_RGB5;
#endif
    case D3DFMT_A1R5G5B5:
        return GL_RGB5_A1;
    default:
        TraceUnhandled(kTraceD3d8, "back buffer format", format);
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
        return GL_DEPTH24_STENCIL8;
    default:
        TraceUnhandled(kTraceD3d8, "depth format", format);
        return 0;
    }
}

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
        TraceUnhandled(kTraceD3d8, "blend factor", blend);
        return GL_ONE;
    }
}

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
        TraceUnhandled(kTraceD3d8, "compare function", func);
        return GL_LEQUAL;
    }
}

GLenum GlCullFace(DWORD cull) {
    // Winding is judged on the picture as shown, the same for both: Direct3D's
    // front faces run clockwise, GL's (GL_CCW, kept) counter-clockwise.
    // Culling Direct3D's counter-clockwise faces culls GL's front faces.
    switch (cull) {
    case D3DCULL_NONE:
        return 0;
    case D3DCULL_CW:
        return GL_BACK;
    case D3DCULL_CCW:
        return GL_FRONT;
    default:
        TraceUnhandled(kTraceD3d8, "cull mode", cull);
        return GL_FRONT;
    }
}

GLenum GlMinFilter(DWORD minFilter, DWORD mipFilter) {
    // Direct3D keeps minification and mip filtering apart; GL folds them
    // into one minification filter.
    bool linear = minFilter == D3DTEXF_LINEAR;
    if (minFilter != D3DTEXF_POINT && minFilter != D3DTEXF_LINEAR) TraceUnhandled(kTraceD3d8, "min filter", minFilter);
    switch (mipFilter) {
    case D3DTEXF_NONE:
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        TraceUnhandled(kTraceD3d8, "mip filter", mipFilter);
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
        TraceUnhandled(kTraceD3d8, "mag filter", magFilter);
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
        return GL_CLAMP_TO_EDGE;
    default:
        TraceUnhandled(kTraceD3d8, "texture address mode", address);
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
        // GL_POINTS is 0, so no sentinel: D3d8VertexCount refuses the type.
        TraceUnhandled(kTraceD3d8, "primitive type", type);
        return GL_TRIANGLES;
    }
}

DWORD D3d8FillMode(DWORD fill) {
    if (fill == D3DFILL_POINT || fill == D3DFILL_WIREFRAME || fill == D3DFILL_SOLID) return fill;
    TraceUnhandled(kTraceD3d8, "fill mode", fill);
    return D3DFILL_SOLID;
}

DWORD D3d8ShadeMode(DWORD shade) {
    if (shade == D3DSHADE_FLAT || shade == D3DSHADE_GOURAUD) return shade;
    TraceUnhandled(kTraceD3d8, "shade mode", shade);
    return D3DSHADE_GOURAUD;
}

DWORD D3d8FogMode(DWORD fog) {
    if (fog <= D3DFOG_LINEAR) return fog;  // NONE, EXP, EXP2, LINEAR
    TraceUnhandled(kTraceD3d8, "fog mode", fog);
    return D3DFOG_NONE;
}

DWORD D3d8StageOperation(DWORD op) {
    if (op >= D3DTOP_DISABLE && op <= D3DTOP_MODULATE) return op;
    TraceUnhandled(kTraceD3d8, "texture operation", op);
    return D3DTOP_MODULATE;
}

DWORD D3d8StageArgument(DWORD arg) {
    // Modifier bits (complement, alpha replicate) are not supported.
    if (arg & ~0xFu) TraceUnhandled(kTraceD3d8, "texture argument modifier", arg & ~0xFu);
    const DWORD source = arg & 0xF;
    if (source == D3DTA_DIFFUSE || source == D3DTA_CURRENT || source == D3DTA_TEXTURE) return source;
    TraceUnhandled(kTraceD3d8, "texture argument", arg);
    return D3DTA_CURRENT;
}

#ifndef KORVALEN_GLES
GLenum GlPolygonMode(DWORD fill) {
    switch (D3d8FillMode(fill)) {
    case D3DFILL_POINT:
        return GL_POINT;
    case D3DFILL_WIREFRAME:
        return GL_LINE;
    default:
        return GL_FILL;
    }
}

GLenum GlShadeModel(DWORD shade) { return D3d8ShadeMode(shade) == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH; }

GLenum GlFogMode(DWORD fog) {
    switch (D3d8FogMode(fog)) {
    case D3DFOG_EXP:
        return GL_EXP;
    case D3DFOG_EXP2:
        return GL_EXP2;
    case D3DFOG_LINEAR:
        return GL_LINEAR;
    default:
        return 0;
    }
}

GLenum GlCombineOp(DWORD op) {
    switch (D3d8StageOperation(op)) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
        return GL_REPLACE;
    default:
        return GL_MODULATE;
    }
}

GLenum GlCombineSource(DWORD arg) {
    switch (D3d8StageArgument(arg)) {
    case D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    default:
        return GL_PREVIOUS;  // D3DTA_CURRENT; on unit 0 the primary colour, as in Direct3D
    }
}
#endif
