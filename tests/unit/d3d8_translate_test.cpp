// The Direct3D 8 core's translator of enums to GL, without a context, built
// twice: in desktop OpenGL's dialect and, with KORVALEN_GLES, in WebGL 2's
// (OpenGL ES 3 headers). One table per translation runs against both; where
// the dialects differ a row says what each answers. Unknown values are read
// as the device reads them on every platform, and reported once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d8/d3d8_private.h"

namespace {

// What a row expects in the dialect under test (the other dialect's name may
// not exist in this one's headers).
#ifdef KORVALEN_GLES
const bool kGles = true;
// The preprocessor drops the argument that is not chosen, so a GL name that this dialect's headers
// lack never reaches the compiler. A ?: on kGles would need both names declared, so it is used
// below only for GlConversion values, which exist in both builds.
#define IN_DIALECT(desktop, gles) (gles)
#else
const bool kGles = false;
#define IN_DIALECT(desktop, gles) (desktop)
#endif

// value is a plain DWORD, not an enum type, so that a number no Direct3D enumerator has, such as
// 99, can stand in the same table.
struct EnumCase {
    DWORD value;
    GLenum gl;
};

// The translator comes in as a plain function pointer, which a lambda without captures also
// converts to. EXPECT_EQ rather than ASSERT_EQ lets the rows after a failure still run, and the
// message names the table and the Direct3D value.
void ExpectTable(const char* what, GLenum (*translate)(DWORD), const std::vector<EnumCase>& cases) {
    for (const EnumCase& c : cases) EXPECT_EQ(c.gl, translate(c.value)) << what << " " << c.value;
}

TEST(D3d8Translate, BlendFactorsComparisonsCullingAndAddressing) {
    // The last row of each table is an unknown value, read as the device does.
    ExpectTable("D3DBLEND", GlBlendFactor,
                {{D3DBLEND_ZERO, GL_ZERO},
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
                 {99, GL_ONE}});
    // The fallback differs from table to table: an unknown comparison becomes GL_LEQUAL, an
    // unknown blend factor GL_ONE and an unknown cull mode GL_FRONT, the same answer as
    // D3DCULL_CCW.
    ExpectTable("D3DCMP", GlCompareFunc,
                {{D3DCMP_NEVER, GL_NEVER},
                 {D3DCMP_LESS, GL_LESS},
                 {D3DCMP_EQUAL, GL_EQUAL},
                 {D3DCMP_LESSEQUAL, GL_LEQUAL},
                 {D3DCMP_GREATER, GL_GREATER},
                 {D3DCMP_NOTEQUAL, GL_NOTEQUAL},
                 {D3DCMP_GREATEREQUAL, GL_GEQUAL},
                 {D3DCMP_ALWAYS, GL_ALWAYS},
                 {0, GL_LEQUAL}});
    // Direct3D's default culls counter-clockwise faces: GL's front faces.
    ExpectTable("D3DCULL", GlCullFace,
                {{D3DCULL_NONE, 0}, {D3DCULL_CW, GL_BACK}, {D3DCULL_CCW, GL_FRONT}, {7, GL_FRONT}});
    ExpectTable("D3DTADDRESS", GlAddressMode,
                {{D3DTADDRESS_WRAP, GL_REPEAT},
                 {D3DTADDRESS_MIRROR, GL_MIRRORED_REPEAT},
                 {D3DTADDRESS_CLAMP, GL_CLAMP_TO_EDGE},
                 {5, GL_REPEAT}});
    // Magnification has no mip levels to choose from, so one Direct3D value decides the answer. An
    // unknown filter is read as linear here, while GlMinFilter in the next test reads an unknown
    // minification filter as point.
    ExpectTable("D3DTEXF (mag)", GlMagFilter,
                {{D3DTEXF_POINT, GL_NEAREST}, {D3DTEXF_LINEAR, GL_LINEAR}, {3, GL_LINEAR}});
}

// Direct3D sets the filter within a level and the one between levels separately; GL has one enum
// for both. Linear within a level and point between levels gives GL_LINEAR_MIPMAP_NEAREST: the
// first word is the filter inside a level, the last the choice of level. Each unknown half falls
// back on its own, so min 9 with a point mip filter keeps its mipmaps.
TEST(D3d8Translate, MinAndMipFiltersFoldIntoOneMinificationFilter) {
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
        {D3DTEXF_LINEAR, 9, GL_LINEAR},  // an unknown mip filter: none
        {9, D3DTEXF_POINT, GL_NEAREST_MIPMAP_NEAREST},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.gl, GlMinFilter(c.minFilter, c.mipFilter)) << "min " << c.minFilter << ", mip " << c.mipFilter;
}

TEST(D3d8Translate, PrimitiveTypesAndTheValuesTheShaderPipelineTakes) {
    // GlPrimitiveMode takes D3DPRIMITIVETYPE rather than DWORD, so its pointer does not fit
    // ExpectTable and the table needs its own row type. The cast in the last row makes a value
    // outside the enumerators, which is drawn as a triangle list.
    struct PrimitiveCase {
        D3DPRIMITIVETYPE type;
        GLenum gl;
    } primitives[] = {{D3DPT_POINTLIST, GL_POINTS},
                      {D3DPT_LINELIST, GL_LINES},
                      {D3DPT_LINESTRIP, GL_LINE_STRIP},
                      {D3DPT_TRIANGLELIST, GL_TRIANGLES},
                      {D3DPT_TRIANGLESTRIP, GL_TRIANGLE_STRIP},
                      {D3DPT_TRIANGLEFAN, GL_TRIANGLE_FAN},
                      {(D3DPRIMITIVETYPE)7, GL_TRIANGLES}};
    for (const PrimitiveCase& c : primitives) EXPECT_EQ(c.gl, GlPrimitiveMode(c.type)) << "D3DPT " << c.type;
    // Known values as they are; unknown ones as the default the device reads.
    struct ValueCase {
        const char* what;
        // Each row brings its own reader, because these functions answer with a Direct3D value and
        // not a GL name, and several of them share one table.
        DWORD (*read)(DWORD);
        DWORD value, expected;
    } values[] = {
        {"fill", D3d8FillMode, D3DFILL_POINT, D3DFILL_POINT},
        {"fill", D3d8FillMode, D3DFILL_WIREFRAME, D3DFILL_WIREFRAME},
        {"fill", D3d8FillMode, 0, D3DFILL_SOLID},
        {"shade", D3d8ShadeMode, D3DSHADE_FLAT, D3DSHADE_FLAT},
        {"shade", D3d8ShadeMode, 3, D3DSHADE_GOURAUD},
        {"fog", D3d8FogMode, D3DFOG_EXP2, D3DFOG_EXP2},
        {"fog", D3d8FogMode, 9, D3DFOG_NONE},
        {"stage operation", D3d8StageOperation, D3DTOP_SELECTARG2, D3DTOP_SELECTARG2},
        {"stage operation", D3d8StageOperation, D3DTOP_DISABLE, D3DTOP_DISABLE},
        {"stage operation", D3d8StageOperation, 13, D3DTOP_MODULATE},
        {"stage argument", D3d8StageArgument, D3DTA_TEXTURE, D3DTA_TEXTURE},
        {"stage argument", D3d8StageArgument, D3DTA_DIFFUSE | 0x10, D3DTA_DIFFUSE},  // a modifier, dropped
        {"stage argument", D3d8StageArgument, 3, D3DTA_CURRENT},                     // D3DTA_SPECULAR
    };
    for (const ValueCase& c : values) EXPECT_EQ(c.expected, c.read(c.value)) << c.what << " " << c.value;
#ifndef KORVALEN_GLES
    // The fixed-function pipeline's GL names for the same values.
    EXPECT_EQ((GLenum)GL_LINE, GlPolygonMode(D3DFILL_WIREFRAME));
    // 0 is no fill mode. It must end up solid here as it does through D3d8FillMode above, or the
    // two pipelines would draw the same state differently.
    EXPECT_EQ((GLenum)GL_FILL, GlPolygonMode(0));
    EXPECT_EQ((GLenum)GL_FLAT, GlShadeModel(D3DSHADE_FLAT));
    EXPECT_EQ((GLenum)GL_EXP2, GlFogMode(D3DFOG_EXP2));
    // 0 stands for the absence of a GL fog mode, matching the D3DFOG_NONE that D3d8FogMode gives
    // for the same 9.
    EXPECT_EQ(0u, GlFogMode(9)) << "unknown fog mode: no fog";
    EXPECT_EQ((GLenum)GL_REPLACE, GlCombineOp(D3DTOP_SELECTARG2));
    // The same unknown 13 that D3d8StageOperation reads as D3DTOP_MODULATE.
    EXPECT_EQ((GLenum)GL_MODULATE, GlCombineOp(13));
    EXPECT_EQ((GLenum)GL_PRIMARY_COLOR, GlCombineSource(D3DTA_DIFFUSE));
    // Argument 3 is read as D3DTA_CURRENT above, and GL_PREVIOUS is the GL name for the result of
    // the stage before.
    EXPECT_EQ((GLenum)GL_PREVIOUS, GlCombineSource(3));
#endif
}

TEST(D3d8Translate, TextureFormatsAndTheirUploadInEachDialect) {
    // Desktop GL takes Direct3D's B, G, R, A memory as GL_BGRA; OpenGL ES has
    // no BGRA and no 1-5-5-5 layout, so those levels are converted.
    struct Case {
        D3DFORMAT format;
        GLenum internalFormat, glFormat;
        // Counts bytes in Direct3D's memory, not in the converted upload: D3DFMT_X8R8G8B8 stays at
        // 4 even where the conversion writes three bytes per pixel. The D3DFMT_D16 row is all
        // zeros because a depth format gives no texture format.
        UINT bytesPerPixel;
        GlConversion conversion;
    } cases[] = {
        {D3DFMT_A8R8G8B8, GL_RGBA8, IN_DIALECT(GL_BGRA, GL_RGBA), 4,
         kGles ? GlConversion::kBgraToRgba : GlConversion::kNone},
        {D3DFMT_X8R8G8B8, GL_RGB8, IN_DIALECT(GL_BGRA, GL_RGB), 4,
         kGles ? GlConversion::kBgrxToRgb : GlConversion::kNone},
        {D3DFMT_R8G8B8, GL_RGB8, IN_DIALECT(GL_BGR, GL_RGB), 3, kGles ? GlConversion::kBgrToRgb : GlConversion::kNone},
        {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, 2, GlConversion::kNone},
        {D3DFMT_A1R5G5B5, IN_DIALECT(GL_RGB5_A1, GL_RGBA8), IN_DIALECT(GL_BGRA, GL_RGBA), 2,
         kGles ? GlConversion::kArgb1555ToRgba : GlConversion::kNone},
        {D3DFMT_X1R5G5B5, IN_DIALECT(GL_RGB5, GL_RGB8), IN_DIALECT(GL_BGRA, GL_RGB), 2,
         kGles ? GlConversion::kXrgb1555ToRgb : GlConversion::kNone},
        {D3DFMT_D16, 0, 0, 0, GlConversion::kNone},
    };
    for (const Case& c : cases) {
        // The four checks below do not print the format themselves, so the trace adds it to
        // whichever of them fails.
        SCOPED_TRACE(::testing::Message() << "D3DFORMAT " << c.format);
        GlPixelFormat got = GlTextureFormat(c.format);
        EXPECT_EQ(c.internalFormat, got.internalFormat);
        EXPECT_EQ(c.glFormat, got.format);
        EXPECT_EQ(c.bytesPerPixel, got.bytesPerPixel);
        EXPECT_TRUE(c.conversion == got.conversion);
    }
    // X8 back buffers get no alpha channel, so destination alpha reads as 1;
    // OpenGL ES has no renderable 5-5-5 format without alpha.
    ExpectTable("colour buffer", [](DWORD f) { return GlColorBufferFormat((D3DFORMAT)f); },
                {{D3DFMT_R5G6B5, GL_RGB565},
                 {D3DFMT_X8R8G8B8, GL_RGB8},
                 {D3DFMT_R8G8B8, GL_RGB8},
                 {D3DFMT_A8R8G8B8, GL_RGBA8},
                 {D3DFMT_A1R5G5B5, GL_RGB5_A1},
                 {D3DFMT_X1R5G5B5, IN_DIALECT(GL_RGB5, 0)},
                 {D3DFMT_D16, 0}});
    // The lambda casts the table's DWORD back to D3DFORMAT so that the function fits ExpectTable.
    // A colour format asked for as a depth buffer gives 0, just as D3DFMT_D16 does in the colour
    // table.
    ExpectTable("depth buffer", [](DWORD f) { return GlDepthBufferFormat((D3DFORMAT)f); },
                {{D3DFMT_D16, GL_DEPTH_COMPONENT16},
                 {D3DFMT_D24X8, GL_DEPTH_COMPONENT24},
                 {D3DFMT_D24S8, GL_DEPTH24_STENCIL8},
                 {D3DFMT_A8R8G8B8, 0}});
    EXPECT_EQ(4u, GlSurfaceBytesPerPixel(D3DFMT_A8R8G8B8));
    EXPECT_EQ(2u, GlSurfaceBytesPerPixel(D3DFMT_R5G6B5));
    // The texture table above gives this format 2 bytes per pixel, but as a surface it answers 0:
    // the two queries do not accept the same formats.
    EXPECT_EQ(0u, GlSurfaceBytesPerPixel(D3DFMT_A1R5G5B5));
}

TEST(D3d8Translate, ConversionsTurnDirect3DsBytesIntoRgbOrder) {
    struct Case {
        GlConversion conversion;
        // The 1-5-5-5 rows also fix the rounding. Bytes 0x01, 0xFE form the word 0xFE01: alpha 1,
        // red 31, green 16, blue 1. Green becomes 16 * 255 / 31 = 131.6, cut to 131 or 0x83, and
        // blue 255 / 31 = 8.2, cut to 0x08. Repeating the top bits instead would give green 0x84
        // and fail.
        std::vector<BYTE> source;  // two pixels of Direct3D's memory
        std::vector<BYTE> expected;
    } cases[] = {
        {GlConversion::kBgraToRgba,
         {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x80, 0x01},
         {0x30, 0x20, 0x10, 0x40, 0x80, 0x00, 0xFF, 0x01}},
        {GlConversion::kBgrxToRgb,
         {0x10, 0x20, 0x30, 0x99, 0x01, 0x02, 0x03, 0x00},
         {0x30, 0x20, 0x10, 0x03, 0x02, 0x01}},
        {GlConversion::kBgrToRgb, {0x10, 0x20, 0x30, 0x01, 0x02, 0x03}, {0x30, 0x20, 0x10, 0x03, 0x02, 0x01}},
        // 1-5-5-5 words, little-endian: alpha, red 31, green 16, blue 1 / no alpha, blue 31.
        {GlConversion::kArgb1555ToRgba, {0x01, 0xFE, 0x1F, 0x00}, {0xFF, 0x83, 0x08, 0xFF, 0x00, 0x00, 0xFF, 0x00}},
        {GlConversion::kXrgb1555ToRgb, {0x01, 0xFE, 0x1F, 0x00}, {0xFF, 0x83, 0x08, 0x00, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "conversion " << (int)c.conversion);
        // Must stop the test on a mismatch: the output buffer below is sized from expected, and a
        // conversion that writes more would run past its end. Two pixels take 8 bytes as RGBA and
        // 6 as RGB.
        ASSERT_EQ(c.expected.size(), GlConvertedSize(c.conversion, 2));
        // No expected byte is 0xEE, so a byte the conversion leaves unwritten shows up in the
        // comparison.
        std::vector<BYTE> got(c.expected.size(), 0xEE);
        GlConvertPixels(c.conversion, c.source.data(), 2, got.data());
        EXPECT_EQ(c.expected, got);
    }
    // Without a conversion the size is 0, not the size of the source.
    EXPECT_EQ(0u, GlConvertedSize(GlConversion::kNone, 2));
}

TEST(D3d8Translate, AnUnknownValueIsReportedOnce) {
    if (!TraceOn()) GTEST_SKIP() << "needs KORVALEN_TRACE=1 (the test's ctest environment sets it)";
    ::testing::internal::CaptureStderr();
    // No other test here uses 77; had it been reported earlier in the same process, the captured
    // text would lack it. Giving the same number to three translators also shows that a report for
    // one does not silence the others.
    for (int i = 0; i < 3; ++i) {
        GlBlendFactor(77);
        GlMagFilter(77);
        D3d8StageOperation(77);
    }
    const std::string trace = ::testing::internal::GetCapturedStderr();
    for (const char* line :
         {"unhandled blend factor 77 ", "unhandled mag filter 77 ", "unhandled texture operation 77 "}) {
        // The space that ends each searched text keeps 77 from matching a longer number such as
        // 770.
        size_t first = trace.find(line);
        EXPECT_NE(std::string::npos, first) << line << "in: " << trace;
        // If the first search found nothing, first + 1 wraps to 0 and this search finds nothing
        // either, so a missing report fails only the check above.
        EXPECT_EQ(std::string::npos, trace.find(line, first + 1)) << line << "reported more than once";
    }
}

}  // namespace
