// The perspective and orthographic projections against the values the scene
// and the text overlay rely on, bit for bit where the bits are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3dx8.h"

namespace {

// Fills projection matrices for known view volumes and checks their entries, and for two of them
// also where the near, far and corner points land. The tests treat points as row vectors, so scale
// sits on the diagonal and translation in the fourth row. Exact bits are compared through Bits
// where the rounding itself matters, and elsewhere a small tolerance is allowed.
// ExpectZeroElsewhere completes the two fixed cases by checking the entries not named one by one.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Every entry outside the (row, column) pairs listed is exactly zero.
void ExpectZeroElsewhere(const D3DXMATRIX& m, std::initializer_list<std::pair<int, int>> set) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            bool listed = false;
            for (const auto& rc : set) {
                // The pairs count from 1 like the member names _11 to _44, while the array counts
                // from 0.
                listed = listed || (rc.first == r + 1 && rc.second == c + 1);
            }
            if (!listed) {
                EXPECT_EQ(0.0f, m.m[r][c]) << "_" << r + 1 << c + 1;
            }
        }
    }
}

TEST(Matrices, PerspectiveOfTheScene) {
    D3DXMATRIX m;
    std::memset(&m, 0x7F, sizeof m);  // garbage, all of which must be overwritten
    const float aspect = 800.0f / 600.0f;
    EXPECT_EQ(&m, D3DXMatrixPerspectiveFovLH(&m, 0.7853982f, aspect, 0.1f, 100.0f));
    // _22 is the cotangent of half the angle, 1 / tan(0.3927) = 2.41421, and _11 is that divided
    // by the aspect of 4 / 3, which gives 1.81066.
    EXPECT_NEAR(1.8106601, m._11, 1e-6);
    EXPECT_NEAR(2.4142136, m._22, 1e-6);
    // _33 is zf / (zf - zn) = 100 / 99.9, about 1.001001, and _43 is -zn times that, about
    // -0.1001. Comparing bits means that a different order of float operations can fail here even
    // if the result is off by only the last bit.
    EXPECT_EQ(0x3F8020CDu, Bits(m._33)) << "m33 = " << m._33;
    EXPECT_EQ(0xBDCD0148u, Bits(m._43)) << "m43 = " << m._43;
    EXPECT_EQ(1.0f, m._34);
    EXPECT_FLOAT_EQ(m._22 / aspect, m._11);
    ExpectZeroElsewhere(m, {{1, 1}, {2, 2}, {3, 3}, {3, 4}, {4, 3}});
}

TEST(Matrices, PerspectiveMapsNearAndFarToDepthZeroAndOne) {
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, 1.0f, 1.5f, 2.0f, 50.0f);
    for (float z : {2.0f, 50.0f}) {
        // Depth is z after the divide by w, and w is z * _34. With _33 = 50 / 48 and _43 = -2 * 50
        // / 48, z = 2 gives 0 and z = 50 gives (52.0833 - 2.0833) / 50 = 1.
        const float depth = (z * m._33 + m._43) / (z * m._34);
        EXPECT_NEAR(z == 2.0f ? 0.0f : 1.0f, depth, 1e-6) << "z = " << z;
    }
    EXPECT_NEAR(1.0 / std::tan(0.5), m._22, 1e-6);
    EXPECT_NEAR(m._22 / 1.5, m._11, 1e-6);
}

TEST(Matrices, OrthographicOfTheTextScreen) {
    D3DXMATRIX m;
    std::memset(&m, 0x7F, sizeof m);
    EXPECT_EQ(&m, D3DXMatrixOrthoOffCenterLH(&m, 0.0f, 800.0f, 0.0f, 600.0f, -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(0.0025f, m._11);
    EXPECT_FLOAT_EQ(2.0f / 600.0f, m._22);
    // The depth range -1 to 1 is 2 long, so the scale is 1 / 2, and the offset 0.5 moves z = -1 to
    // depth 0.
    EXPECT_EQ(0.5f, m._33);
    EXPECT_EQ(-1.0f, m._41);
    EXPECT_EQ(-1.0f, m._42);
    EXPECT_EQ(0.5f, m._43);
    EXPECT_EQ(1.0f, m._44);
    ExpectZeroElsewhere(m, {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}, {4, 4}});
}

TEST(Matrices, OrthographicOffCentreMapsCornersToClipCorners) {
    D3DXMATRIX m;
    D3DXMatrixOrthoOffCenterLH(&m, 10.0f, 30.0f, -4.0f, 6.0f, 1.0f, 5.0f);
    // (l, b, zn) -> (-1, -1, 0) and (r, t, zf) -> (1, 1, 1).
    EXPECT_NEAR(-1.0, 10.0f * m._11 + m._41, 1e-6);
    // The width of 20 gives _11 = 2 / 20 = 0.1 and _41 = -(10 + 30) / 20 = -2, so x = 10 lands on
    // -1 and x = 30 on 1.
    EXPECT_NEAR(1.0, 30.0f * m._11 + m._41, 1e-6);
    EXPECT_NEAR(-1.0, -4.0f * m._22 + m._42, 1e-6);
    EXPECT_NEAR(1.0, 6.0f * m._22 + m._42, 1e-6);
    EXPECT_NEAR(0.0, 1.0f * m._33 + m._43, 1e-6);
    EXPECT_NEAR(1.0, 5.0f * m._33 + m._43, 1e-6);
}

}  // namespace
