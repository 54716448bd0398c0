// The identity and the two projection matrices, left-handed, in Direct3D's row-vector layout
// with depth mapped to [0, 1]. No validation: a degenerate frustum gives
// infinities or NaNs, as the callers expect (a minimised window has height 0).
#include <cmath>
#include <cstring>

#include "platform/d3dx8.h"

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* out) {
    std::memset(out->m, 0, sizeof out->m);
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
    const float yScale = 1.0f / std::tan(fovy / 2.0f);
    const float xScale = yScale / aspect;
    std::memset(out->m, 0, sizeof out->m);
    out->_11 = xScale;
    out->_22 = yScale;
    out->_33 = zf / (zf - zn);
    out->_34 = 1.0f;
    out->_43 = -zn * zf / (zf - zn);
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf) {
    std::memset(out->m, 0, sizeof out->m);
    out->_11 = 2.0f / (r - l);
    out->_22 = 2.0f / (t - b);
    out->_33 = 1.0f / (zf - zn);
    out->_41 = (l + r) / (l - r);
    out->_42 = (t + b) / (b - t);
    out->_43 = zn / (zn - zf);
    out->_44 = 1.0f;
    return out;
}
