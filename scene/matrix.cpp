// Matrix building blocks in Direct3D's row-vector convention: translation,
// rotations about x and y, the z flip into left-handed view space, products.
#include "scene/matrix.h"

#include <cmath>

#include "platform/d3dx8.h"

namespace {

// Starts each matrix from the identity and overwrites only the cells that differ, so the builders
// share no state and their results can be chained through MatrixMultiply.
D3DMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

}  // namespace

D3DMATRIX MatrixTranslation(float x, float y, float z) {
    D3DMATRIX m = Identity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

D3DMATRIX MatrixRotationX(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    D3DMATRIX m = Identity();
    // At 90 degrees c is 0 and s is 1, so the row vector (0, 1, 0) becomes (0, 0, 1).
    m._22 = c;
    m._23 = s;
    m._32 = -s;
    m._33 = c;
    return m;
}

D3DMATRIX MatrixRotationY(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    D3DMATRIX m = Identity();
    // At 90 degrees (1, 0, 0) becomes (0, 0, -1).
    m._11 = c;
    m._13 = -s;
    m._31 = s;
    m._33 = c;
    return m;
}

D3DMATRIX MatrixScaleZ() {
    D3DMATRIX m = Identity();
    m._33 = -1.0f;
    return m;
}

D3DMATRIX MatrixMultiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    // Filled apart from the inputs, so a caller may assign the result back to either operand.
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}
