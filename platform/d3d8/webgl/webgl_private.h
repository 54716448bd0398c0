// Private header of the Direct3D 8 backend over WebGL 2: the classes behind
// the d3d8.h interfaces, the shader program that emulates the fixed-function
// pipeline, and the translation of Direct3D's enums. Never included by
// application code.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/d3d8_math.h"

// ---------------------------------------------------------------------------
// Translation: small pure switches, the same choices as the OpenGL backend's

GLenum WglBlendFactor(DWORD blend);
GLenum WglCompareFunc(DWORD func);
GLenum WglCullFace(DWORD cull);  // 0: culling off
GLenum WglMinFilter(DWORD minFilter, DWORD mipFilter);
GLenum WglMagFilter(DWORD magFilter);
GLenum WglAddressMode(DWORD address);
GLenum WglPrimitiveMode(D3DPRIMITIVETYPE type);
GLenum WglColorBufferFormat(D3DFORMAT format);  // 0: unsupported
GLenum WglDepthBufferFormat(D3DFORMAT format);  // 0: unsupported
// Bytes per pixel of a texture or image-surface format; 0: unsupported.
UINT WglTextureBytesPerPixel(D3DFORMAT format);
UINT WglSurfaceBytesPerPixel(D3DFORMAT format);

// Vertex layouts, vertex counts, matrix products and the clip-space
// adjustment are platform/d3d8/d3d8_math.h's; an unhandled vertex format is traced.
D3d8VertexLayout WglParseFvf(DWORD fvf);

// The matrix that carries normals through m's upper 3 x 3: its inverse
// transposed, in the same row-vector layout (zero for a singular m).
void WglNormalMatrix(const D3DMATRIX& m, float out[9]);
// The line list that draws the edges of every triangle of a triangle list,
// strip or fan of count vertices starting at first; empty for other types.
void WglTriangleEdges(D3DPRIMITIVETYPE type, UINT first, UINT count, std::vector<uint32_t>* indices);

// ---------------------------------------------------------------------------
// Objects

class WglDevice;

class WglDirect3D final : public IDirect3D8 {
public:
    WglDirect3D() : refs(1) {}
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice8** returnedDeviceInterface) override;

private:
    ~WglDirect3D() override = default;
    ULONG refs;
};

// Reference counts as in the OpenGL backend: public references hold the
// device; bindings the device keeps (SetTexture, SetStreamSource) do not.
class WglResource {
public:
    explicit WglResource(WglDevice* device);
    virtual ~WglResource() = default;
    ULONG AddRefResource();
    ULONG ReleaseResource();
    void Bind() { ++bindings; }
    void Unbind();
    WglDevice* Device() const { return device; }

private:
    WglDevice* device;
    ULONG refs;
    ULONG bindings;
};

// A vertex buffer: a system-memory copy that Lock hands out and Unlock
// uploads to the GL buffer. WebGL copies at upload, so no draw still reads
// the memory a discard lock returns.
class WglVertexBuffer final : public IDirect3DVertexBuffer8, public WglResource {
public:
    WglVertexBuffer(WglDevice* device, UINT length);
    ~WglVertexBuffer() override;
    bool Init();
    ULONG AddRef() override { return AddRefResource(); }
    ULONG Release() override { return ReleaseResource(); }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;

    UINT Length() const { return length; }
    GLuint Name() const { return name; }

private:
    UINT length;
    std::unique_ptr<BYTE[]> memory;
    GLuint name;
    UINT lockCount;             // Direct3D 8 lets locks nest
    UINT dirtyBegin, dirtyEnd;  // bytes written under the open locks
};

class WglTexture final : public IDirect3DTexture8, public WglResource {
public:
    WglTexture(WglDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~WglTexture() override;
    HRESULT Init();
    ULONG AddRef() override { return AddRefResource(); }
    ULONG Release() override { return ReleaseResource(); }
    DWORD GetLevelCount() override { return (DWORD)levels.size(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    GLuint Name() const { return name; }
    D3DPOOL Pool() const { return pool; }
    // IDirect3DDevice8::UpdateTexture with this texture as the destination.
    HRESULT UpdateFrom(const WglTexture& source);

private:
    typedef D3d8TextureLevel Level;
    void Upload(UINT level);

    UINT width, height, requestedLevels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    UINT bytesPerPixel;
    std::vector<Level> levels;
    std::unique_ptr<BYTE[]> memory;
    std::vector<BYTE> staging;  // a level in WebGL's layout
    GLuint name;
};

// A lockable system-memory surface; rows aligned to 64 bytes.
class WglSurface final : public IDirect3DSurface8, public WglResource {
public:
    WglSurface(WglDevice* device, UINT width, UINT height, D3DFORMAT format);
    HRESULT Init();
    ULONG AddRef() override { return AddRefResource(); }
    ULONG Release() override { return ReleaseResource(); }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    UINT Width() const { return width; }
    UINT Height() const { return height; }
    UINT Pitch() const { return pitch; }
    D3DFORMAT Format() const { return format; }
    BYTE* Bits() { return memory.get(); }

    static constexpr UINT kRowAlignment = 64;

private:
    UINT width, height, pitch;
    D3DFORMAT format;
    UINT bytesPerPixel;
    std::unique_ptr<BYTE[]> memory;
    bool locked;
};

// The emulated fixed-function pipeline: one GLSL ES 3.00 program whose
// uniforms carry the Direct3D state. Locations are looked up once.
struct WglProgram {
    GLuint program;
    GLint worldView, projection, normalMatrix;
    GLint lighting, hasDiffuse, ambientTerm, materialDiffuse, lightCount, lightDirection, lightDiffuse;
    GLint stageColor[2], stageAlpha[2], sampler[2];
    GLint fogMode, fogParameters, fogColor;
    bool Build();
    void Destroy();
};

class WglDevice final : public IDirect3DDevice8 {
public:
    WglDevice(WglDirect3D* d3d, HWND hwnd);
    ~WglDevice() override;
    HRESULT Init(D3DPRESENT_PARAMETERS* params);

    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* destSurface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** vertexBuffer) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destinationTexture) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) override;

    // For the resources.
    void MakeCurrent();
    // The largest texture side offered: what WebGL takes, but no more than a
    // Direct3D 8 device of the time (GetDeviceCaps reports the same), as the
    // desktop backend does.
    static constexpr GLint kLargestTextureSide = 4096;
    GLint MaxTextureSize() const { return maxTextureSize < kLargestTextureSide ? maxTextureSize : kLargestTextureSide; }
    // Binds a texture on unit 0 for an upload; the stage bindings are restored at the next draw.
    void BindTextureForUpload(GLuint name);
    void TextureDeleted(GLuint name);
    void BindBufferForUpload(GLuint name);

    static constexpr DWORD kMaxRenderStates = 256;
    static constexpr DWORD kMaxStages = 8;
    static constexpr DWORD kShaderStages = 2;  // stages the program evaluates; the cascade ends there
    static constexpr DWORD kMaxStageStates = 32;
    static constexpr DWORD kMaxLights = 8;

    enum DirtyBit {
        kDirtyRaster,      // depth, cull, blend
        kDirtyTransforms,  // world . view, projection, normals
        kDirtyLighting,    // lighting switch, ambient, material, lights
        kDirtyFog,
        kDirtyStages,
        kDirtySamplers,
        kDirtyTextures,
        kDirtyAttributes,
        kDirtyCount
    };

private:
    D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
    void MarkDirty(DirtyBit bit) { dirty |= 1u << bit; }
    void ApplyDirty();
    void ApplyRaster();
    void ApplyTransforms();
    void ApplyLighting();
    void ApplyFog();
    void ApplyStages();
    void ApplySamplers();
    void ApplyTextures();
    void ApplyAttributes();
    bool CreateBuffers(const D3DPRESENT_PARAMETERS& params, GLsizei samples);
    void DestroyBuffers();

    ULONG refs;
    WglDirect3D* d3d;
    HWND hwnd;
    bool windowed;
    bool waitForRetrace;
    bool inScene;
    D3DFORMAT backBufferFormat;
    int width, height;
    GLenum colorFormat, depthFormat;
    GLuint backFbo, backColor, depthBuffer;  // the back buffer (multisampled when asked)
    GLuint resolveFbo, resolveColor;         // its single-sample copy before the canvas
    GLint maxTextureSize;
    WglProgram program;
    GLuint vertexArray;
    GLuint lineIndices;  // the wireframe's line list
    std::vector<uint32_t> edges;
    GLuint samplers[kShaderStages];
    GLuint whiteTexture;  // stands in for a stage without a texture: opaque white

    // Recorded Direct3D state.
    DWORD renderStates[kMaxRenderStates];
    DWORD stageStates[kMaxStages][kMaxStageStates];
    D3DMATRIX world, view, projection, textureMatrices[8];
    D3DMATERIAL8 material;
    D3DLIGHT8 lights[kMaxLights];
    bool lightEnabled[kMaxLights];
    bool lightDefined[kMaxLights];
    WglTexture* textures[kMaxStages];
    WglVertexBuffer* stream;
    UINT streamStride;
    DWORD fvf;
    D3d8VertexLayout layout;
    uint32_t dirty;
    GLuint boundTexture[kShaderStages];
};
