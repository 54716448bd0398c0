// The D3DX 8 helpers the program uses: a texture with a box-filtered mip
// chain from an image file, the identity and the two projection matrices.
// Implemented in platform/d3dx/ on top of the d3d8.h interfaces alone.
#pragma once

#include "platform/d3d8.h"

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_FILTER_NONE 1
#define D3DX_FILTER_POINT 2
#define D3DX_FILTER_LINEAR 3
#define D3DX_FILTER_TRIANGLE 4
#define D3DX_FILTER_BOX 5

#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)

struct D3DXMATRIX : public D3DMATRIX {};
struct D3DXIMAGE_INFO;
#ifndef _WIN32
struct PALETTEENTRY;  // on Windows a typedef of <windows.h>
#endif

HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, LPCSTR srcFile, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* palette, IDirect3DTexture8** texture);

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf);
