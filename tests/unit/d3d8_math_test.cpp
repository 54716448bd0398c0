// The Direct3D 8 core's arithmetic without a graphics API (d3d8_math.h):
// vertex formats, vertex counts, the clip-space adjustment of the projection,
// the normals' matrix and the wireframe's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8_math.h"

namespace {

TEST(D3d8Math, VertexFormatsGiveOffsetsInDirect3DOrder) {
    struct Case {
        DWORD fvf;
        bool valid;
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
        D3d8VertexLayout l = D3d8ParseFvf(c.fvf);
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
    D3d8VertexLayout two = D3d8ParseFvf(D3DFVF_XYZ | 0x200 | (1u << 18));
    ASSERT_TRUE(two.valid);
    EXPECT_EQ(2u, two.texCoordSets);
    EXPECT_EQ(2u, two.texCoordSize[0]);
    EXPECT_EQ(3u, two.texCoordSize[1]);
    EXPECT_EQ(20u, two.texCoordOffset[1]);
    EXPECT_EQ(32u, two.size);
}

TEST(D3d8Math, VertexCountsPerPrimitiveTypeNeverWrap) {
    EXPECT_EQ(4u, D3d8VertexCount(D3DPT_TRIANGLESTRIP, 2));
    EXPECT_EQ(6u, D3d8VertexCount(D3DPT_TRIANGLELIST, 2));
    EXPECT_EQ(4u, D3d8VertexCount(D3DPT_TRIANGLEFAN, 2));
    EXPECT_EQ(3u, D3d8VertexCount(D3DPT_LINESTRIP, 2));
    EXPECT_EQ(4u, D3d8VertexCount(D3DPT_LINELIST, 2));
    EXPECT_EQ(2u, D3d8VertexCount(D3DPT_POINTLIST, 2));
    EXPECT_EQ(0u, D3d8VertexCount(D3DPT_TRIANGLELIST, 0x60000000u)) << "3 x count overflows 32 bits";
    EXPECT_EQ(0u, D3d8VertexCount(D3DPT_TRIANGLESTRIP, 0xFFFFFFFFu));
    EXPECT_EQ(0u, D3d8VertexCount((D3DPRIMITIVETYPE)7, 2));
}

// Clip coordinates of a point under the adjusted projection (column layout).
void Transform(const float m[16], const float p[4], float out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
}

TEST(D3d8Math, ProjectionAdjustmentShiftsHalfAPixelAndRemapsDepth) {
    // Identity projection: Direct3D's NDC is the point itself.
    D3DMATRIX identity;
    memset(&identity, 0, sizeof identity);
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    float m[16], clip[4];
    const float origin[4] = {0, 0, 0, 1}, far[4] = {0, 0, 1, 1};
    D3d8AdjustProjectionForGl(identity, 200, 100, false, m);
    Transform(m, origin, clip);
    EXPECT_FLOAT_EQ(1.0f / 200, clip[0]) << "half a pixel right: 0.5 x 2 / width";
    EXPECT_FLOAT_EQ(-1.0f / 100, clip[1]) << "half a pixel down";
    EXPECT_FLOAT_EQ(-1.0f, clip[2]) << "Direct3D's z = 0 is OpenGL's near plane -w";
    Transform(m, far, clip);
    EXPECT_FLOAT_EQ(1.0f, clip[2]) << "z = w stays the far plane";
    // With glClipControl's zero-to-one depth the z row is left alone.
    D3d8AdjustProjectionForGl(identity, 200, 100, true, m);
    Transform(m, far, clip);
    EXPECT_FLOAT_EQ(1.0f, clip[2]);
    Transform(m, origin, clip);
    EXPECT_FLOAT_EQ(0.0f, clip[2]);
    // The shift scales with w, so it stays half a pixel after the divide.
    const float deep[4] = {0, 0, 4, 4};
    Transform(m, deep, clip);
    EXPECT_FLOAT_EQ(1.0f / 200, clip[0] / clip[3]);
}

TEST(D3d8Math, TriangleEdgesDrawEveryTriangleOfListsStripsAndFans) {
    std::vector<uint32_t> edges;
    D3d8TriangleEdges(D3DPT_TRIANGLESTRIP, 8, 4, &edges);
    // A strip's odd triangles begin with their second vertex, as GL draws them.
    EXPECT_EQ((std::vector<uint32_t>{8, 9, 9, 10, 10, 8, 10, 9, 9, 11, 11, 10}), edges);
    edges.clear();
    D3d8TriangleEdges(D3DPT_TRIANGLEFAN, 0, 4, &edges);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3, 0}), edges);
    // Appended: a run of draws makes one list. Two whole triangles, one vertex left over.
    D3d8TriangleEdges(D3DPT_TRIANGLELIST, 3, 7, &edges);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3, 0, 3, 4, 4, 5, 5, 3, 6, 7, 7, 8, 8, 6}), edges);
    edges.clear();
    D3d8TriangleEdges(D3DPT_LINELIST, 0, 4, &edges);
    EXPECT_TRUE(edges.empty());
}

// Runs of strips and fans are joined into one list: every primitive kept, in
// GL's order and facing (a strip's odd triangles begin with their second
// vertex, so all face alike), a trailing part primitive dropped.
TEST(D3d8Math, ListIndicesKeepEveryPrimitiveAndItsFacing) {
    struct Case {
        D3DPRIMITIVETYPE type;
        UINT first, count;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {D3DPT_TRIANGLESTRIP, 4, 5, {4, 5, 6, 6, 5, 7, 6, 7, 8}},
        {D3DPT_TRIANGLEFAN, 0, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {D3DPT_TRIANGLELIST, 2, 7, {2, 3, 4, 5, 6, 7}},
        {D3DPT_LINESTRIP, 1, 3, {1, 2, 2, 3}},
        {D3DPT_LINELIST, 0, 4, {0, 1, 2, 3}},
        {D3DPT_POINTLIST, 6, 2, {6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> indices = {99};  // appended to, not replaced
        D3d8ListIndices(c.type, c.first, c.count, &indices);
        std::vector<uint32_t> expected = {99};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(expected, indices) << "primitive type " << c.type;
    }
}

TEST(D3d8Math, NormalsGoThroughTheInverseTranspose) {
    D3DMATRIX m = {};
    m._11 = 2.0f;  // stretched along x
    m._22 = 1.0f;
    m._33 = -1.0f;  // and mirrored in z, as the view's flip is
    m._44 = 1.0f;
    m._41 = 5.0f;  // translation plays no part
    float n[9];
    D3d8NormalMatrix(m, n);
    const float expected[9] = {0.5f, 0, 0, 0, 1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(expected[i], n[i]) << i;
    // A rotation about y is its own inverse transpose.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    D3DMATRIX r = {};
    r._11 = c;
    r._13 = -s;
    r._22 = 1;
    r._31 = s;
    r._33 = c;
    r._44 = 1;
    D3d8NormalMatrix(r, n);
    const float rotation[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(rotation[i], n[i], 1e-6f) << i;
    D3DMATRIX flat = {};
    flat._11 = flat._22 = 1;
    D3d8NormalMatrix(flat, n);
    for (float v : n) EXPECT_EQ(0.0f, v);
}

}  // namespace
