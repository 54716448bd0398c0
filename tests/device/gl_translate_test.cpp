// The OpenGL device's translations of Direct3D 8 values, without a context:
// blend factors, comparisons, culling, filters, vertex formats, vertex counts
// and the clip-space adjustment of the projection.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/desktop/gl_private.h"
#include "platform/win32/sdl/sdl_backend.h"

namespace {

// Eleven factors are listed, and the table leaves out the two BOTH factors of Direct3D 8, so a
// change to how those are translated would go unnoticed here.
TEST(GlTranslate, BlendFactorsMapOneToOne) {
    struct Case {
        D3DBLEND blend;
        GLenum gl;
    } cases[] = {
        {D3DBLEND_ZERO, GL_ZERO},
        {D3DBLEND_ONE, GL_ONE},
        {D3DBLEND_SRCCOLOR, GL_SRC_COLOR},
        {D3DBLEND_INVSRCCOLOR, GL_ONE_MINUS_SRC_COLOR},
        {D3DBLEND_SRCALPHA, GL_SRC_ALPHA},
        {D3DBLEND_INVSRCALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {D3DBLEND_DESTALPHA, GL_DST_ALPHA},
        {D3DBLEND_INVDESTALPHA, GL_ONE_MINUS_DST_ALPHA},
        {D3DBLEND_DESTCOLOR, GL_DST_COLOR},
        {D3DBLEND_INVDESTCOLOR, GL_ONE_MINUS_DST_COLOR},
        {D3DBLEND_SRCALPHASAT, GL_SRC_ALPHA_SATURATE},
    };
    for (const Case& c : cases) EXPECT_EQ(c.gl, GlBlendFactor(c.blend)) << "D3DBLEND " << c.blend;
}

TEST(GlTranslate, ComparisonsCullModesAndFogModes) {
    // The order must follow the numbering of the D3DCMP values, which run from 1 to 8, because the
    // loop picks the expected value by func - 1. D3DCMP_LESSEQUAL, for example, is 4 and reads
    // compare[3], GL_LEQUAL.
    const GLenum compare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func)
        EXPECT_EQ(compare[func - 1], GlCompareFunc(func)) << "D3DCMP " << func;
    // Direct3D's default culls counter-clockwise faces: OpenGL's front faces.
    EXPECT_EQ(0u, GlCullFace(D3DCULL_NONE));
    EXPECT_EQ((GLenum)GL_FRONT, GlCullFace(D3DCULL_CCW));
    EXPECT_EQ((GLenum)GL_BACK, GlCullFace(D3DCULL_CW));
    // Zero names no OpenGL fog mode, just as it names no face for culling above, so a caller can
    // take it to mean that the feature is to be switched off.
    EXPECT_EQ(0u, GlFogMode(D3DFOG_NONE));
    EXPECT_EQ((GLenum)GL_EXP, GlFogMode(D3DFOG_EXP));
    EXPECT_EQ((GLenum)GL_EXP2, GlFogMode(D3DFOG_EXP2));
    EXPECT_EQ((GLenum)GL_LINEAR, GlFogMode(D3DFOG_LINEAR));
    // The Direct3D fog modes end at 3, so 9 lies outside the enumeration and must give the same
    // answer as D3DFOG_NONE instead of an invalid OpenGL value.
    EXPECT_EQ(0u, GlFogMode(9)) << "unknown fog mode: no fog";
}

// Direct3D sets the filter within a mip level and the filter between levels separately, while
// OpenGL has one value for the pair. In the OpenGL name the word before MIPMAP is the filter
// within a level and the last word the one between levels, so linear min with point mip becomes
// GL_LINEAR_MIPMAP_NEAREST. Without a mip filter the plain names must come out, since a mipmapped
// one needs a complete chain of levels.
TEST(GlTranslate, MinAndMipFiltersFoldIntoOneMinificationFilter) {
    struct Case {
        DWORD minFilter, mipFilter;
        GLenum gl;
    } cases[] = {
        {D3DTEXF_POINT, D3DTEXF_NONE, GL_NEAREST},
        {D3DTEXF_LINEAR, D3DTEXF_NONE, GL_LINEAR},
        {D3DTEXF_POINT, D3DTEXF_POINT, GL_NEAREST_MIPMAP_NEAREST},
        {D3DTEXF_LINEAR, D3DTEXF_POINT, GL_LINEAR_MIPMAP_NEAREST},
        {D3DTEXF_POINT, D3DTEXF_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.gl, GlMinFilter(c.minFilter, c.mipFilter)) << "min " << c.minFilter << ", mip " << c.mipFilter;
    // Magnification reads the base level only, so no mip filter takes part in this translation.
    EXPECT_EQ((GLenum)GL_NEAREST, GlMagFilter(D3DTEXF_POINT));
    EXPECT_EQ((GLenum)GL_LINEAR, GlMagFilter(D3DTEXF_LINEAR));
    EXPECT_EQ((GLenum)GL_REPEAT, GlAddressMode(D3DTADDRESS_WRAP));
    EXPECT_EQ((GLenum)GL_MIRRORED_REPEAT, GlAddressMode(D3DTADDRESS_MIRROR));
    // Clamping to the edge keeps the border colour out of linear filtering at the rim of the
    // texture; GL_CLAMP would let it blend in.
    EXPECT_EQ((GLenum)GL_CLAMP_TO_EDGE, GlAddressMode(D3DTADDRESS_CLAMP));
}

// The components lie in the order position, normal, diffuse, texture coordinates, whatever subset
// is present. With all four, 12 bytes of position put the normal at 12, its 12 bytes put the
// diffuse colour at 24, its 4 bytes put the coordinates at 28, and their two floats end the vertex
// at 36.
TEST(GlTranslate, VertexFormatsGiveOffsetsInDirect3DOrder) {
    struct Case {
        DWORD fvf;
        bool valid;
        // A zero offset in a valid row means that the component is absent; it is not compared,
        // because the checks below look first at what the layout reports.
        UINT size, normalOffset, diffuseOffset, texOffset;
    } cases[] = {
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, true, 32, 12, 0, 24},   // the cube's vertex
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, 24, 0, 12, 16},  // the glyph's vertex
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, 36, 12, 24, 28},
        {D3DFVF_XYZ, true, 12, 0, 0, 0},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, false, 0, 0, 0, 0},
        {D3DFVF_XYZ | D3DFVF_SPECULAR, false, 0, 0, 0, 0},
        {D3DFVF_NORMAL, false, 0, 0, 0, 0},
        {D3DFVF_XYZ | 0x900, false, 0, 0, 0, 0},    // nine texture coordinate sets
        {D3DFVF_XYZ | 0x10000, false, 0, 0, 0, 0},  // a size for a set it has not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "FVF 0x" << std::hex << c.fvf);
        GlVertexLayout l = GlParseFvf(c.fvf);
        // A mismatch here ends the whole test, not just this row, since the sizes and offsets mean
        // nothing when the two sides disagree on validity.
        ASSERT_EQ(c.valid, l.valid);
        if (!c.valid) continue;
        EXPECT_EQ(c.size, l.size);
        if (l.hasNormal) {
            EXPECT_EQ(c.normalOffset, l.normalOffset);
        }
        if (l.hasDiffuse) {
            EXPECT_EQ(c.diffuseOffset, l.diffuseOffset);
        }
        if (l.texCoordSets) {
            EXPECT_EQ(c.texOffset, l.texCoordOffset[0]);
        }
    }
    // Two sets, the second of three coordinates (D3DFVF_TEXCOORDSIZE3(1)).
    GlVertexLayout two = GlParseFvf(D3DFVF_XYZ | 0x200 | (1u << 18));
    // The set count sits in bits 8 to 11, so 0x200 means two sets. Each set has a two-bit size
    // code from bit 16 upward, which puts that of set 1 at bit 18; code 1 stands for three floats.
    ASSERT_TRUE(two.valid);
    EXPECT_EQ(2u, two.texCoordSets);
    // Set 0 has size code 0, which means two floats and not none.
    EXPECT_EQ(2u, two.texCoordSize[0]);
    EXPECT_EQ(3u, two.texCoordSize[1]);
    // 12 bytes of position and 8 of set 0 come before it; its own three floats then bring the
    // vertex to 32 bytes.
    EXPECT_EQ(20u, two.texCoordOffset[1]);
    EXPECT_EQ(32u, two.size);
}

// For n primitives a strip or fan takes n + 2 vertices, a triangle list 3n, a line strip n + 1, a
// line list 2n and a point list n. Zero is the answer for a count that can't be expressed, so a
// caller has to treat it as nothing to draw.
TEST(GlTranslate, VertexCountsPerPrimitiveTypeNeverWrap) {
    EXPECT_EQ(4u, GlVertexCount(D3DPT_TRIANGLESTRIP, 2));
    EXPECT_EQ(6u, GlVertexCount(D3DPT_TRIANGLELIST, 2));
    EXPECT_EQ(4u, GlVertexCount(D3DPT_TRIANGLEFAN, 2));
    EXPECT_EQ(3u, GlVertexCount(D3DPT_LINESTRIP, 2));
    EXPECT_EQ(4u, GlVertexCount(D3DPT_LINELIST, 2));
    EXPECT_EQ(2u, GlVertexCount(D3DPT_POINTLIST, 2));
    // The product is 0x120000000; cut to 32 bits it would be 0x20000000, which looks like a valid
    // count.
    EXPECT_EQ(0u, GlVertexCount(D3DPT_TRIANGLELIST, 0x60000000u)) << "3 x count overflows 32 bits";
    // Adding 2 would wrap round to 1.
    EXPECT_EQ(0u, GlVertexCount(D3DPT_TRIANGLESTRIP, 0xFFFFFFFFu));
    // The primitive types run from 1 to 6, so 7 is the first value past the end.
    EXPECT_EQ(0u, GlVertexCount((D3DPRIMITIVETYPE)7, 2));
}

TEST(GlTranslate, TextureFormatsUploadDirect3DsByteOrder) {
    GlPixelFormat argb = GlTextureFormat(D3DFMT_A8R8G8B8);
    EXPECT_EQ((GLenum)GL_BGRA, argb.format) << "A8R8G8B8 is B, G, R, A in memory";
    EXPECT_EQ(4u, argb.bytesPerPixel);
    EXPECT_EQ((GLenum)GL_RGB8, GlTextureFormat(D3DFMT_X8R8G8B8).internalFormat) << "X8: alpha reads as 1";
    // The packed type reads each pixel as one 16-bit word with red in the top bits, which is how
    // Direct3D lays out R5G6B5, so no swizzling is needed.
    EXPECT_EQ((GLenum)GL_UNSIGNED_SHORT_5_6_5, GlTextureFormat(D3DFMT_R5G6B5).type);
    EXPECT_EQ(2u, GlTextureFormat(D3DFMT_R5G6B5).bytesPerPixel);
    // A depth format has no colour texture translation, and an internal format of 0 reports that.
    EXPECT_EQ(0u, GlTextureFormat(D3DFMT_D16).internalFormat);
    EXPECT_EQ((GLenum)GL_RGB565, GlColorBufferFormat(D3DFMT_R5G6B5));
    EXPECT_EQ((GLenum)GL_RGB8, GlColorBufferFormat(D3DFMT_R8G8B8));
    EXPECT_EQ((GLenum)GL_RGB8, GlColorBufferFormat(D3DFMT_X8R8G8B8));
    EXPECT_EQ((GLenum)GL_DEPTH_COMPONENT16, GlDepthBufferFormat(D3DFMT_D16));
    EXPECT_EQ((GLenum)GL_DEPTH_COMPONENT24, GlDepthBufferFormat(D3DFMT_D24X8));
    // Depths of 24 and 32 bits give the same format, because a 24-bit display still has 8 bits for
    // each colour channel.
    EXPECT_EQ(D3DFMT_X8R8G8B8, GlDisplayFormat(24));
    EXPECT_EQ(D3DFMT_X8R8G8B8, GlDisplayFormat(32));
    EXPECT_EQ(D3DFMT_R5G6B5, GlDisplayFormat(16));
}

// Clip coordinates of a point under the adjusted projection (column layout).
void Transform(const float m[16], const float p[4], float out[4]) {
    // The point is a row vector times the matrix, with m[4 * i + j] as row i, column j. Direct3D's
    // row-major layout with row vectors and OpenGL's column-major layout with column vectors put
    // the same numbers in the same places, so no transpose is needed. The last four floats are the
    // translation, scaled by w.
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
}

TEST(GlTranslate, ProjectionAdjustmentShiftsHalfAPixelAndRemapsDepth) {
    // Identity projection: Direct3D's NDC is the point itself.
    D3DMATRIX identity;
    memset(&identity, 0, sizeof identity);
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    float m[16], clip[4];
    const float origin[4] = {0, 0, 0, 1}, far[4] = {0, 0, 1, 1};
    GlAdjustProjection(identity, 200, 100, false, m);
    Transform(m, origin, clip);
    EXPECT_FLOAT_EQ(1.0f / 200, clip[0]) << "half a pixel right: 0.5 x 2 / width";
    // Clip-space y points up, so a shift down the screen is negative. The height of 100 gives 0.5
    // x 2 / 100.
    EXPECT_FLOAT_EQ(-1.0f / 100, clip[1]) << "half a pixel down";
    // The remapping is z' = 2z - w: z = 0 with w = 1 gives -1, and z = 1 gives 1.
    EXPECT_FLOAT_EQ(-1.0f, clip[2]) << "Direct3D's z = 0 is OpenGL's near plane -w";
    Transform(m, far, clip);
    EXPECT_FLOAT_EQ(1.0f, clip[2]) << "z = w stays the far plane";
    // With glClipControl's zero-to-one depth the z row is left alone.
    GlAdjustProjection(identity, 200, 100, true, m);
    Transform(m, far, clip);
    EXPECT_FLOAT_EQ(1.0f, clip[2]);
    Transform(m, origin, clip);
    EXPECT_FLOAT_EQ(0.0f, clip[2]);
    // The shift scales with w, so it stays half a pixel after the divide.
    const float deep[4] = {0, 0, 4, 4};
    Transform(m, deep, clip);
    // At w = 4 the shift before the divide is 4 / 200 = 0.02, and dividing by 4 brings back 0.005.
    // A constant offset not multiplied by w would shrink with distance.
    EXPECT_FLOAT_EQ(1.0f / 200, clip[0] / clip[3]);
}

// Window or full screen (exact mode or scaled), back-buffer formats,
// multisampling, swap effects and video drivers, and the path each one takes.
TEST(GlTranslate, PresentPathByDriverModeFormatAndSamples) {
    struct Case {
        const char* driver;
        // exactMode matters for full screen only; the windowed rows leave it false.
        bool windowed, exactMode;
        D3DFORMAT format;
        DWORD samples;
        // The copy swap effect promises that the back buffer keeps its contents after a present,
        // so it expects the copy path on x11 and offscreen alike, where the same settings with
        // discard would go direct or flip.
        D3DSWAPEFFECT swapEffect;
        GlPresentPath path;
    } cases[] = {
        {"x11", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", true, false, D3DFMT_A8R8G8B8, 0, D3DSWAPEFFECT_FLIP, GlPresentPath::kDirect},
        {"x11", false, true, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", false, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},  // scaled mode
        // 5-6-5 is tried on the window where the display has such a visual
        // (one of depth 16), and copied where it has none; 5-5-5 always copied.
        {"x11", false, true, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", true, false, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", false, false, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},  // scaled mode
        {"x11", false, true, D3DFMT_R5G6B5, 2, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", false, true, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_COPY, GlPresentPath::kCopy},
        {"x11", false, true, D3DFMT_X1R5G5B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        {"x11", false, true, D3DFMT_A1R5G5B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        // Multisampled: direct where the window offers a visual of that count.
        {"x11", true, false, D3DFMT_X8R8G8B8, 4, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", false, false, D3DFMT_X8R8G8B8, 4, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        {"x11", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_COPY, GlPresentPath::kCopy},
        {"offscreen", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kFlip},
        {"offscreen", false, false, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_FLIP, GlPresentPath::kFlip},
        {"offscreen", true, false, D3DFMT_X8R8G8B8, 4, D3DSWAPEFFECT_DISCARD, GlPresentPath::kFlip},
        {"offscreen", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_COPY, GlPresentPath::kCopy},
        {"wayland", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        {"KMSDRM", false, true, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        {nullptr, true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
    };
    for (const Case& c : cases) {
        // The members are filled by position, so this order must match the declaration of
        // GlPathQuery.
        GlPathQuery q = {c.driver, c.windowed, c.exactMode, c.format, c.samples, c.swapEffect};
        // Comparing names makes a failure print the two paths in words instead of enumerator
        // numbers.
        EXPECT_STREQ(GlPathName(c.path), GlPathName(GlChoosePath(q)))
            << (c.driver ? c.driver : "no driver")
            << (c.windowed    ? " window"
                : c.exactMode ? " exact"
                              : " scaled")
            << " format " << c.format << " samples " << c.samples << " swap effect " << c.swapEffect;
    }
}

// The window framebuffer the direct path asks the display for: the back
// buffer's colour and alpha bits, the depth buffer's depth and stencil bits,
// the multisample type's sample count.
TEST(GlTranslate, WindowBitsFollowTheBackBufferAndDepthFormats) {
    struct Case {
        D3DFORMAT color;
        // The depth format counts only while this is set: the last row names D16 with it off and
        // expects no depth bits.
        BOOL autoDepth;
        D3DFORMAT depth;
        D3DMULTISAMPLE_TYPE multisample;
        // The order is red, green, blue, alpha, depth, stencil, samples. X8 formats expect 0 alpha
        // bits, as their spare byte carries no alpha, and D24X8 likewise expects 0 stencil bits.
        SdlGlBits bits;
    } cases[] = {
        {D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, D3DMULTISAMPLE_NONE, {8, 8, 8, 0, 0, 0, 0}},
        {D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, {8, 8, 8, 8, 24, 8, 0}},
        {D3DFMT_X8R8G8B8, TRUE, D3DFMT_D24X8, D3DMULTISAMPLE_4_SAMPLES, {8, 8, 8, 0, 24, 0, 4}},
        {D3DFMT_R5G6B5, TRUE, D3DFMT_D16, D3DMULTISAMPLE_NONE, {5, 6, 5, 0, 16, 0, 0}},
        {D3DFMT_R5G6B5, TRUE, D3DFMT_D24S8, D3DMULTISAMPLE_2_SAMPLES, {5, 6, 5, 0, 24, 8, 2}},
        {D3DFMT_R5G6B5, FALSE, D3DFMT_D16, D3DMULTISAMPLE_NONE, {5, 6, 5, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS p = {};
        p.BackBufferFormat = c.color;
        p.EnableAutoDepthStencil = c.autoDepth;
        p.AutoDepthStencilFormat = c.depth;
        p.MultiSampleType = c.multisample;
        SdlGlBits got = GlWindowBits(p);
        // Both sides are spread into arrays in the same order, so one comparison covers the whole
        // record and a failure prints all the values together.
        const int gotBits[] = {got.red, got.green, got.blue, got.alpha, got.depth, got.stencil, got.samples};
        const int wantBits[] = {c.bits.red,   c.bits.green,   c.bits.blue,   c.bits.alpha,
                                c.bits.depth, c.bits.stencil, c.bits.samples};
        // The 7 is the length of both arrays and must grow with them if SdlGlBits gains a field to
        // be compared.
        EXPECT_EQ(std::vector<int>(wantBits, wantBits + 7), std::vector<int>(gotBits, gotBits + 7))
            << "format " << c.color << " depth " << c.autoDepth << " " << c.depth;
    }
}

}  // namespace
