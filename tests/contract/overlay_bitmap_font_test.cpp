// BitmapFont against the recording device: construction and its failures,
// the glyph quads, text mode's state sequences, placement of printed
// characters, and recolouring (also after the buffer has moved).
#include <cmath>
#include <cstring>

#include "tests/contract/overlay_fixture.h"

namespace {

// Checks the font by what it leaves behind on a fake device: the log of calls, the bytes in its
// vertex buffer and the world matrices set for drawing. Most tests take a font from NewFont, which
// empties the log and the matrix history, so that exact comparisons cover only what the test
// itself does. ExpectGlyphTable and ExpectAllDiffuse split the vertex check between geometry and
// colour, because recolouring may change the one but not the other. The device counts live
// objects, so a test deletes its font before the fixture lets go of the device.
class BitmapFontTest : public OverlayDeviceTest {
protected:
    // A font on a fresh log, built from the fixture's atlas.
    BitmapFont* NewFont() {
        // The caller owns the font. A failed construction is only recorded as a test failure, and
        // the pointer is returned all the same.
        BitmapFont* font = new BitmapFont(atlas.c_str());
        EXPECT_EQ(0, font->failed) << "construction failed";
        device->log.clear();
        device->worldHistory.clear();
        return font;
    }
    // Expects the 256 quads of the glyph table in vertices.
    void ExpectGlyphTable(const GlyphVertex* v, const char* when) {
        // The atlas is a grid of 16 by 16 cells, numbered along the rows. Glyph 17 has column 17 %
        // 16 = 1 and row 17 / 16 = 1, so it spans 1/16 to 2/16 both ways. Sixteenths are exact in
        // a float, which is why the comparison below can use == without a tolerance.
        for (int g = 0; g < 256; ++g) {
            const float left = (g % 16) / 16.0f, right = (g % 16 + 1) / 16.0f;
            const float top = (g / 16) / 16.0f, bottom = (g / 16 + 1) / 16.0f;
            // Triangle strip order: lower left, upper left, lower right, upper right. Screen y
            // grows upwards while tv grows downwards, so the corners at y 0 take the bottom edge
            // of the cell. The fourth member, the diffuse colour, is a placeholder that the
            // comparison leaves out.
            const GlyphVertex expected[4] = {{0, 0, 0, 0, left, bottom},
                                             {0, 16, 0, 0, left, top},
                                             {16, 0, 0, 0, right, bottom},
                                             {16, 16, 0, 0, right, top}};
            for (int k = 0; k < 4; ++k) {
                const GlyphVertex& got = v[4 * g + k];
                const bool same = got.x == expected[k].x && got.y == expected[k].y && got.z == 0.0f &&
                                  got.tu == expected[k].tu && got.tv == expected[k].tv;
                if (!same) {
                    ADD_FAILURE() << when << ": glyph " << g << " vertex " << k << " expected (" << expected[k].x
                                  << ", " << expected[k].y << ", 0, " << expected[k].tu << ", " << expected[k].tv
                                  << ") got (" << got.x << ", " << got.y << ", " << got.z << ", " << got.tu << ", "
                                  << got.tv << ")";
                    // One wrong cell usually means that many are wrong, so the first mismatch ends
                    // the check instead of filling the output.
                    return;
                }
            }
        }
    }
    void ExpectAllDiffuse(D3DCOLOR color, const char* when) {
        const GlyphVertex* v = Vertices();
        // 256 glyphs with 4 vertices each make 1024.
        for (int i = 0; i < 1024; ++i)
            if (v[i].diffuse != color) {
                ADD_FAILURE() << when << ": vertex " << i << " diffuse expected " << std::hex << color << " got "
                              << v[i].diffuse;
                return;
            }
    }
};

TEST_F(BitmapFontTest, ConstructorLoadsAtlasAndBuildsTheGlyphQuads) {
    BitmapFont font(atlas.c_str());
    EXPECT_EQ(0, font.failed);
    // The buffer comes after the atlas, so its calls are the tail of the log. The size is 1024
    // vertices of 24 bytes, 24576 in all.
    const std::vector<std::string> expected = {
        "CreateVertexBuffer 24576 D3DUSAGE_DYNAMIC D3DFVF_XYZ|D3DFVF_DIFFUSE|D3DFVF_TEX1 D3DPOOL_DEFAULT",
        "Lock vb1 0 24576 0", "Unlock vb1"};
    // Fatal, because the iterator end() - 3 and the index 2 below need at least three entries.
    ASSERT_GE(device->log.size(), 3u);
    EXPECT_EQ(expected, std::vector<std::string>(device->log.end() - 3, device->log.end()));
    EXPECT_EQ("SetTextureStageState 0 MIPFILTER D3DTEXF_LINEAR", device->log[2]) << "atlas loaded with quality 3 first";
    EXPECT_EQ(static_cast<IDirect3DTexture8*>(device->textures.at(0)), font.fontTexture.texture);
    EXPECT_EQ(static_cast<IDirect3DVertexBuffer8*>(device->vertexBuffers.at(0)), font.vertexBuffer);
    // vertexData is the address the constructor's lock returned. It matches the storage only as
    // long as no later lock moves the buffer.
    EXPECT_EQ(device->vertexBuffers[0]->data.data(), font.vertexData);
    EXPECT_EQ(0, device->vertexBuffers[0]->lockCount) << "left unlocked";
    ExpectGlyphTable(Vertices(), "after construction");
    ExpectAllDiffuse(0xFFFFFFFF, "after construction");
    // A few cells spelled out: glyph 17 is column 1, row 1 of the atlas.
    const GlyphVertex* v = Vertices();
    // Vertex 0 is the lower left corner, so its tv is the bottom of row 1, 2/16 = 0.125, while its
    // tu is the left edge, 1/16 = 0.0625.
    EXPECT_EQ(0.0625f, v[4 * 17].tu);
    EXPECT_EQ(0.125f, v[4 * 17].tv);
    EXPECT_EQ(0.125f, v[4 * 17 + 3].tu);
    EXPECT_EQ(0.0625f, v[4 * 17 + 3].tv);
    // Glyph 255 sits in column 15, row 15, so its lower right corner ends at 16/16 in both
    // directions.
    EXPECT_EQ(1.0f, v[4 * 255 + 2].tu);
    EXPECT_EQ(1.0f, v[4 * 255 + 2].tv);
    EXPECT_EQ(0.0f, v[1].tv);
    // End writes these two matrices back to the device, so their starting value decides what End
    // does when Begin has not run.
    const D3DMATRIX* saved[2] = {&font.savedProjection, &font.savedWorld};
    for (const D3DMATRIX* m : saved)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, m->m[r][c]) << "saved matrices start identity";
}

TEST_F(BitmapFontTest, ConstructorFailuresRaiseTheFlagAndStop) {
    struct Case {
        const char* what;
        bool missingAtlas;
        int failCreateVertexBufferAt;
        int failVertexBufferLockAt;
        size_t buffersCreated;
        size_t locks;
    };
    // The two numbers after the flag say which call fails, counted from 1, and 0 lets every call
    // through. The last two are the buffers and locks expected: a refused creation leaves no
    // buffer, while a refused lock still has its buffer and its logged attempt.
    const Case cases[] = {
        {"atlas missing", true, 0, 0, 0, 0},
        {"vertex buffer not created", false, 1, 0, 0, 0},
        {"vertex buffer not locked", false, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case gets its own device, so call numbers and object counts start from zero. The
        // fixture's device stays untouched for TearDown.
        RecordingDevice* d = new RecordingDevice();
        g_device = d;
        g_sceneFailed = 0;
        d->failCreateVertexBufferAt = c.failCreateVertexBufferAt;
        d->failVertexBufferLockAt = c.failVertexBufferLockAt;
        const std::string file = c.missingAtlas ? dir.Path("absent.bmp") : atlas;
        BitmapFont* font = new BitmapFont(file.c_str());
        EXPECT_EQ(1, font->failed) << c.what;
        EXPECT_EQ(0, g_sceneFailed) << c.what << ": the font reports to its owner, never raises the program's flag";
        EXPECT_EQ(c.buffersCreated, d->vertexBuffers.size()) << c.what;
        EXPECT_EQ(c.locks, d->Calls("Lock ").size()) << c.what;
        EXPECT_EQ(0u, d->Calls("Unlock vb").size()) << c.what << ": nothing unlocked that was not locked";
        // The attempt is logged even when it fails, so a count of 0 for the missing atlas shows
        // that the constructor stopped before asking for a buffer.
        EXPECT_EQ(c.missingAtlas ? 0u : 1u, d->Calls("CreateVertexBuffer").size()) << c.what;
        delete font;
        EXPECT_EQ(0, d->liveObjects) << c.what << ": the destructor releases whatever exists";
        // The global goes back to the fixture's device before this one is released, so it never
        // points at a released object.
        g_device = device;
        d->Release();
    }
}

TEST_F(BitmapFontTest, BeginEntersTextModeAndEndRestores) {
    BitmapFont* font = NewFont();
    // Values that are neither identity nor the text projection, so a matrix that was not saved or
    // not restored shows up in the comparisons.
    D3DMATRIX scenePerspective = {}, sceneWorld = {};
    scenePerspective._11 = 3.0f;
    scenePerspective._34 = 1.0f;
    sceneWorld._41 = 7.0f;
    sceneWorld._44 = 1.0f;
    device->SetTransform(D3DTS_PROJECTION, &scenePerspective);
    device->SetTransform(D3DTS_WORLD, &sceneWorld);
    device->log.clear();

    font->Begin();
    // The order matters: both transforms must be read before the projection is replaced, or the
    // scene's own projection would be lost. Begin leaves the world matrix alone, since Print sets
    // one for each character.
    const std::vector<std::string> begin = {"SetTexture 0 tex1",
                                            "SetTextureStageState 0 COLOROP D3DTOP_MODULATE",
                                            "SetTextureStageState 0 COLORARG1 D3DTA_TEXTURE",
                                            "SetTextureStageState 0 COLORARG2 D3DTA_DIFFUSE",
                                            "SetTextureStageState 0 ALPHAOP D3DTOP_SELECTARG1",
                                            "SetTextureStageState 0 ALPHAARG1 D3DTA_CURRENT",
                                            "SetRenderState ALPHABLENDENABLE TRUE",
                                            "SetRenderState SRCBLEND D3DBLEND_INVDESTCOLOR",
                                            "SetRenderState DESTBLEND D3DBLEND_SRCALPHA",
                                            "SetRenderState ZENABLE D3DZB_FALSE",
                                            "GetTransform D3DTS_PROJECTION",
                                            "GetTransform D3DTS_WORLD",
                                            "SetTransform D3DTS_PROJECTION",
                                            "SetRenderState CULLMODE D3DCULL_NONE"};
    EXPECT_EQ(begin, device->log);
    const D3DMATRIX& p = device->projection;
    // Maps 800 by 600 units with the origin at the lower left onto clip space, with the
    // translation in the fourth row. For x = 400 the result is 400 * 0.0025 - 1 = 0, the middle,
    // and y = 600 gives 600 * 2 / 600 - 1 = 1, the top edge. A vertex at z 0 lands at depth 0.5.
    const float expected[4][4] = {{0.0025f, 0, 0, 0}, {0, 2.0f / 600.0f, 0, 0}, {0, 0, 0.5f, 0}, {-1, -1, 0.5f, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(expected[r][c], p.m[r][c]) << "text projection [" << r << c << "]";
    EXPECT_EQ(0, std::memcmp(&font->savedProjection, &scenePerspective, sizeof(D3DMATRIX)));
    EXPECT_EQ(0, std::memcmp(&font->savedWorld, &sceneWorld, sizeof(D3DMATRIX)));

    // Printing overwrites the world matrix, so the check after End proves that it was put back
    // rather than left unchanged.
    font->Print(1, 1, "ab", 0);
    device->log.clear();
    font->End();
    // Render states go to fixed values, since Begin reads none of them back. Only the two
    // transforms return to what the scene had.
    const std::vector<std::string> end = {"SetTextureStageState 0 COLOROP D3DTOP_DISABLE",
                                          "SetRenderState ALPHABLENDENABLE FALSE",
                                          "SetRenderState SRCBLEND D3DBLEND_ONE",
                                          "SetRenderState DESTBLEND D3DBLEND_ZERO",
                                          "SetRenderState ZENABLE D3DZB_TRUE",
                                          "SetTransform D3DTS_PROJECTION",
                                          "SetTransform D3DTS_WORLD"};
    EXPECT_EQ(end, device->log);
    EXPECT_EQ(0, std::memcmp(&device->projection, &scenePerspective, sizeof(D3DMATRIX)));
    EXPECT_EQ(0, std::memcmp(&device->world, &sceneWorld, sizeof(D3DMATRIX)));
    delete font;
}

TEST_F(BitmapFontTest, EndWithoutBeginSetsIdentityTransforms) {
    BitmapFont* font = NewFont();
    D3DMATRIX odd = {};
    // The device starts from something other than identity, so the identity found below must come
    // from End.
    odd._11 = 5.0f;
    device->SetTransform(D3DTS_PROJECTION, &odd);
    device->SetTransform(D3DTS_WORLD, &odd);
    font->End();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(r == c ? 1.0f : 0.0f, device->projection.m[r][c]);
            EXPECT_EQ(r == c ? 1.0f : 0.0f, device->world.m[r][c]);
        }
    delete font;
}

TEST_F(BitmapFontTest, PrintPlacesOneQuadPerCharacterInItsCell) {
    BitmapFont* font = NewFont();
    struct Case {
        int column, row, glyphSet;
        const char* text;
        std::vector<UINT> startVertices;  // 4 * glyph
    };
    const Case cases[] = {
        {0, 0, 0, "A", {4 * 33}},                       // top-left corner: x 0..16, y 584..600
        {3, 2, 1, "a ~", {4 * 193, 4 * 128, 4 * 222}},  // set 1: glyph 128 + code - 32
        {72, 36, 0, " !", {0, 4}},
        {-2, 40, 0, "xy", {4 * 88, 4 * 89}},  // off screen, nothing fails
    };
    for (const Case& c : cases) {
        device->log.clear();
        device->worldHistory.clear();
        font->Print(c.column, c.row, c.text, c.glyphSet);
        const size_t n = c.startVertices.size();
        // Two calls select the stream and the vertex format once per string, then each character
        // adds a transform and a draw. Fatal, because the loop indexes by this layout.
        ASSERT_EQ(2 + 2 * n, device->log.size()) << c.text;
        EXPECT_EQ("SetStreamSource 0 vb1 24", device->log[0]);
        EXPECT_EQ("SetVertexShader D3DFVF_XYZ|D3DFVF_DIFFUSE|D3DFVF_TEX1", device->log[1]);
        ASSERT_EQ(n, device->worldHistory.size());
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ("SetTransform D3DTS_WORLD", device->log[2 + 2 * i]);
            EXPECT_EQ("DrawPrimitive D3DPT_TRIANGLESTRIP " + std::to_string(c.startVertices[i]) + " 2",
                      device->log[3 + 2 * i])
                << c.text << " character " << i;
            const D3DMATRIX& w = device->worldHistory[i];
            // Columns are 11 units apart although a quad is 16 wide, so neighbouring quads overlap
            // by 5. Rows count down from the top: in the second case character 1 stands at x = (3
            // + 1) * 11 = 44 and y = 584 - 16 * 2 = 552.
            EXPECT_EQ(float((c.column + int(i)) * 11), w._41) << c.text << " character " << i;
            EXPECT_EQ(float(584 - 16 * c.row), w._42) << c.text << " character " << i;
            EXPECT_EQ(0.0f, w._43);
            EXPECT_EQ(1.0f, w._11);
            EXPECT_EQ(1.0f, w._22);
            EXPECT_EQ(1.0f, w._33);
            EXPECT_EQ(1.0f, w._44);
        }
    }
    // Print(0, 0, ...) covers x 0..16 and y 584..600: the quad's corners moved by the world matrix.
    device->worldHistory.clear();
    font->Print(0, 0, "A", 0);
    const GlyphVertex* v = Vertices() + 4 * 33;
    EXPECT_EQ(0.0f, v[0].x + device->worldHistory[0]._41);
    EXPECT_EQ(584.0f, v[0].y + device->worldHistory[0]._42);
    EXPECT_EQ(16.0f, v[3].x + device->worldHistory[0]._41);
    EXPECT_EQ(600.0f, v[3].y + device->worldHistory[0]._42);
    delete font;
}

TEST_F(BitmapFontTest, EmptyStringStillSelectsStreamAndFormat) {
    BitmapFont* font = NewFont();
    font->Print(5, 5, "", 1);
    EXPECT_EQ(
        (std::vector<std::string>{"SetStreamSource 0 vb1 24", "SetVertexShader D3DFVF_XYZ|D3DFVF_DIFFUSE|D3DFVF_TEX1"}),
        device->log);
    EXPECT_EQ(static_cast<IDirect3DVertexBuffer8*>(device->vertexBuffers[0]), device->stream0);
    EXPECT_EQ(24u, device->stream0Stride);
    EXPECT_EQ(kGlyphFvf, device->vertexShader);
    delete font;
}

TEST_F(BitmapFontTest, BytesWithoutACellDrawTheQuestionMarkOfTheirSet) {
    BitmapFont* font = NewFont();
    // A question mark has code 63, so its cell is 63 - 32 = 31 in set 0 and 31 + 128 = 159 in set
    // 1. Code 127 is the last one with a cell of its own, 95 or 223.
    const struct {
        int glyphSet;
        UINT question, del;
    } sets[] = {{0, 4 * 31, 4 * 95}, {1, 4 * 159, 4 * 223}};
    // Bytes on both sides of the range 32 to 127. The upper two are negative where char is signed,
    // so they also test the conversion to a glyph index. The closing A shows that drawing goes on
    // normally afterwards.
    const char text[] = {'\x01', '\x1f', '\x7f', '\x80', '\xff', 'A', '\0'};
    for (const auto& s : sets) {
        device->log.clear();
        device->worldHistory.clear();
        font->Print(0, 0, text, s.glyphSet);
        const std::vector<std::string> draws = device->Calls("DrawPrimitive");
        const UINT a = s.glyphSet * 4 * 128 + 4 * 33;
        const std::vector<UINT> expected = {s.question, s.question, s.del, s.question, s.question, a};
        ASSERT_EQ(expected.size(), draws.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ("DrawPrimitive D3DPT_TRIANGLESTRIP " + std::to_string(expected[i]) + " 2", draws[i])
                << "set " << s.glyphSet << " byte " << i;
        ASSERT_EQ(6u, device->worldHistory.size());
        EXPECT_EQ(55.0f, device->worldHistory[5]._41) << "every byte advances one cell";
    }
    delete font;
}

TEST_F(BitmapFontTest, PackColorTruncatesAndKeepsTheLowByte) {
    // Each value is multiplied by 255, cut towards zero and reduced to its low byte, without
    // clamping. So 1.5 gives 382 - 256 = 126, and -0.1 gives -25, which wraps to 231. At 1e10 the
    // product is a multiple of a large power of two, so its low byte is 0.
    const struct {
        float value;
        DWORD channel;
    } cases[] = {{1.0f, 255},  {0.9f, 229}, {0.0f, 0},   {0.5f, 127}, {1.5f, 126},
                 {-0.1f, 231}, {-1.0f, 1},  {2.0f, 254}, {1e10f, 0},  {-1e10f, 0}};
    for (const auto& c : cases) {
        // The other channels are zero, so an overflow spilling into a neighbouring channel would
        // show.
        EXPECT_EQ(c.channel << 24, PackColor(0, 0, 0, c.value)) << "alpha " << c.value;
        EXPECT_EQ(c.channel << 16, PackColor(c.value, 0, 0, 0)) << "red " << c.value;
        EXPECT_EQ(c.channel << 8, PackColor(0, c.value, 0, 0)) << "green " << c.value;
        EXPECT_EQ(c.channel, PackColor(0, 0, c.value, 0)) << "blue " << c.value;
    }
    EXPECT_EQ(0xFFE5E5FFu, PackColor(0.9f, 0.9f, 1.0f, 1.0f));
    EXPECT_EQ(0xFFFFFFFFu, PackColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(0u, PackColor(std::nanf(""), 0, 0, 0));
}

TEST_F(BitmapFontTest, SetColorRewritesEveryDiffuseUnderADiscardLock) {
    BitmapFont* font = NewFont();
    EXPECT_EQ(1, font->SetColor(0.9f, 0.9f, 1.0f, 1.0f));
    EXPECT_EQ((std::vector<std::string>{"Lock vb1 0 24576 D3DLOCK_DISCARD", "Unlock vb1"}), device->log);
    ExpectAllDiffuse(0xFFE5E5FF, "after SetColor(0.9, 0.9, 1, 1)");
    // A discard lock does not promise the old contents, so SetColor has to write whole vertices
    // and not just their colours.
    ExpectGlyphTable(Vertices(), "after SetColor in place");
    EXPECT_EQ(1, font->SetColor(1, 1, 1, 1));
    ExpectAllDiffuse(0xFFFFFFFF, "after SetColor(1, 1, 1, 1)");
    delete font;
}

TEST_F(BitmapFontTest, SetColorAfterTheBufferMovedRewritesTheGeometry) {
    BitmapFont* font = NewFont();
    // From here on a discard lock hands out different storage. Whatever SetColor fails to write is
    // then missing from the buffer.
    device->discardMovesStorage = true;
    for (int round = 0; round < 2; ++round) {
        const BYTE* before = device->vertexBuffers[0]->data.data();
        EXPECT_EQ(1, font->SetColor(0, 1, 0, 1));
        // Without a real move the checks below would pass even if only the colours were written.
        ASSERT_NE(before, device->vertexBuffers[0]->data.data()) << "the fake moved the storage";
        ExpectGlyphTable(Vertices(), round == 0 ? "first move" : "second move");
        ExpectAllDiffuse(0xFF00FF00, "after a move");
    }
    EXPECT_NE(font->vertexData, device->vertexBuffers[0]->data.data()) << "vertexData is never updated";
    delete font;
}

TEST_F(BitmapFontTest, FailedLockLeavesTheColourAsItWas) {
    BitmapFont* font = NewFont();
    // Red differs from the white of construction and from the blue asked for next, so the check
    // can tell an unchanged buffer from a reset or half-written one.
    ASSERT_EQ(1, font->SetColor(1, 0, 0, 1));
    // Only the very next lock fails. The one after it has a higher call number and goes through.
    device->failVertexBufferLockAt = device->vertexBufferLockCalls + 1;
    EXPECT_EQ(0, font->SetColor(0, 0, 1, 1));
    // The one unlock belongs to the red recolouring above.
    EXPECT_EQ(1u, device->Calls("Unlock vb").size()) << "no unlock for the failed lock";
    ExpectAllDiffuse(0xFFFF0000, "after the failed recolouring");
    EXPECT_EQ(1, font->SetColor(0, 0, 1, 1)) << "the next lock succeeds again";
    ExpectAllDiffuse(0xFF0000FF, "after the next recolouring");
    delete font;
}

TEST_F(BitmapFontTest, DestructorReleasesBufferAndAtlas) {
    BitmapFont* font = NewFont();
    // The two objects are the atlas texture and the vertex buffer.
    EXPECT_EQ(2, device->liveObjects);
    delete font;
    EXPECT_EQ(0, device->liveObjects);
    EXPECT_EQ((std::vector<std::string>{"Release vb1", "Release tex1"}), device->log);
}

}  // namespace
