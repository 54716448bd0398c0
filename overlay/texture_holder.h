// Owns one texture made from an image file and binds it to a stage.
#pragma once

#include "platform/d3d8.h"

// Load's filterQuality: the blending between mip levels; minification and
// magnification are always linear. Any other value means no mip blending.
const int kFilterMipPoint = 2;
const int kFilterTrilinear = 3;  // linear, with linear blending between levels

class TextureHolder {
public:
    TextureHolder();
    virtual ~TextureHolder();

    int Load(const char* fileName, int filterQuality);
    HRESULT Bind(DWORD stage);

    IDirect3DTexture8* texture;

private:
    TextureHolder(const TextureHolder&) = delete;
    TextureHolder& operator=(const TextureHolder&) = delete;
};
