// Matrix building blocks in Direct3D's row-vector convention (p' = p * M,
// the leftmost factor of a product acts first).
#pragma once

#include "platform/d3d8.h"

const float kDegToRad = 0.017453292f;

D3DMATRIX MatrixTranslation(float x, float y, float z);            // T(t)
D3DMATRIX MatrixRotationX(float angle);                            // Rx, radians
D3DMATRIX MatrixRotationY(float angle);                            // Ry, radians
D3DMATRIX MatrixScaleZ();                                          // S = scale (1, 1, -1)
D3DMATRIX MatrixMultiply(const D3DMATRIX& a, const D3DMATRIX& b);  // a * b
