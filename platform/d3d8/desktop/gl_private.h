// Private header of the Direct3D 8 backend over OpenGL: the classes behind
// the d3d8.h interfaces, the GL entry points it loads, enum translation and
// the GL error check. Never included by application code.
#pragma once

// d3d8.h first: win32.h defines APIENTRY, which the GL headers then keep.
#include "platform/d3d8.h"
#include "platform/d3d8/d3d8_math.h"
#include "platform/d3d8/d3d8_defaults.h"
#include "platform/d3d8/desktop/state_groups.h"
#include "platform/trace.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// GL error checks (off by default); the trace is platform/trace.h.

// KORVALEN_GL_CHECK=1: glGetError after each GL batch; errors are traced
// and counted so tests can assert that none occurred.
extern bool g_glCheck;
void GlCheckErrorsAt(const char* where);
unsigned GlErrorCount();
#define GL_CHECK(where)                        \
    do {                                       \
        if (g_glCheck) GlCheckErrorsAt(where); \
    } while (0)

// ---------------------------------------------------------------------------
// GL entry points beyond OpenGL 1.1, loaded once a context exists.

struct GlFunctions {
    PFNGLACTIVETEXTUREPROC ActiveTexture;
    void(APIENTRY* ClientActiveTexture)(GLenum texture);
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
    PFNGLCLEARBUFFERFVPROC ClearBufferfv;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC GetRenderbufferParameteriv;
    PFNGLGETINTERNALFORMATIVPROC GetInternalformativ;  // may be null (GL 4.2)
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERSTORAGEPROC BufferStorage;
    PFNGLMAPBUFFERRANGEPROC MapBufferRange;
    PFNGLUNMAPBUFFERPROC UnmapBuffer;
    PFNGLGENSAMPLERSPROC GenSamplers;
    PFNGLDELETESAMPLERSPROC DeleteSamplers;
    PFNGLBINDSAMPLERPROC BindSampler;
    PFNGLSAMPLERPARAMETERIPROC SamplerParameteri;
    PFNGLFENCESYNCPROC FenceSync;
    PFNGLCLIENTWAITSYNCPROC ClientWaitSync;
    PFNGLDELETESYNCPROC DeleteSync;
    PFNGLPROVOKINGVERTEXPROC ProvokingVertex;
    PFNGLMULTIDRAWARRAYSPROC MultiDrawArrays;
    PFNGLCLIPCONTROLPROC ClipControl;  // may be null (GL 4.5)
    PFNGLGETSTRINGIPROC GetStringi;
};
extern GlFunctions g_gl;
// Loads g_gl for the current context; false (and traced) when an entry point
// this backend needs is missing.
bool GlLoadFunctions();
// The context's version as major * 10 + minor, and its extensions (GL 3.0 way).
int GlVersion();
bool GlHasExtension(const char* name);

// ---------------------------------------------------------------------------
// Enum translation: small pure switches; default: reports the value once.

struct GlPixelFormat {
    GLenum internalFormat;  // 0: not supported
    GLenum format;          // client layout of Direct3D's memory order
    GLenum type;
    UINT bytesPerPixel;
};
GlPixelFormat GlTextureFormat(D3DFORMAT format);
GlPixelFormat GlSurfaceFormat(D3DFORMAT format);  // image surfaces
GLenum GlColorBufferFormat(D3DFORMAT format);     // renderbuffers; 0: unsupported
GLenum GlDepthBufferFormat(D3DFORMAT format);     // 0: unsupported
D3DFORMAT GlDisplayFormat(int bitsPerPixel);      // of a desktop

GLenum GlBlendFactor(DWORD blend);
GLenum GlCompareFunc(DWORD func);
GLenum GlPolygonMode(DWORD fill);
GLenum GlShadeModel(DWORD shade);
GLenum GlCullFace(DWORD cull);  // 0: culling off
GLenum GlFogMode(DWORD fog);    // 0: no table fog
GLenum GlCombineOp(DWORD op);   // for enabled stages
GLenum GlCombineSource(DWORD arg);
GLenum GlMinFilter(DWORD minFilter, DWORD mipFilter);
GLenum GlMagFilter(DWORD magFilter);
GLenum GlAddressMode(DWORD address);
GLenum GlPrimitiveMode(D3DPRIMITIVETYPE type);
// Vertices drawn for a primitive count; 0 for an unknown type.
UINT GlVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

// A flexible vertex format as offsets into one vertex (platform/d3d8/d3d8_math.h);
// an unhandled code is traced.
typedef D3d8VertexLayout GlVertexLayout;
GlVertexLayout GlParseFvf(DWORD fvf);

// Direct3D clip space (z in [0, w], pixel centres on integers) to OpenGL's:
// out = projection . adjustment, for a viewport of width x height.
void GlAdjustProjection(const D3DMATRIX& projection, int width, int height, bool zeroToOneDepth, float out[16]);
// out = a . b in Direct3D's row-vector convention.
void GlMultiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out);
// A D3DCOLOR (A, R, G, B bytes of a word) as OpenGL's R, G, B, A in [0, 1].
void GlColorToFloats(D3DCOLOR color, float out[4]);

// ---------------------------------------------------------------------------
// Present paths

// How a device presents. Direct: the back buffer is the window's own
// framebuffer and Present is the buffer swap. Flip: two framebuffer objects
// trade places at each Present, nothing is copied (no window shows them, as on
// SDL's offscreen driver). Copy: the back buffer, a framebuffer object, is
// copied into the window at each Present.
enum class GlPresentPath { kDirect, kFlip, kCopy };

struct GlPathQuery {
    const char* driver;  // SDL's video driver
    bool windowed;
    bool exactMode;    // full screen: the display runs at the back buffer's size
    D3DFORMAT format;  // of the back buffer
    DWORD samples;
    D3DSWAPEFFECT swapEffect;
};
// The path to try; kDirect still needs the window's framebuffer to come out
// with exactly the requested bits, and falls back to kCopy where it does not.
GlPresentPath GlChoosePath(const GlPathQuery& query);
const char* GlPathName(GlPresentPath path);
// The bits the window's framebuffer needs to be the back buffer of these
// (accepted) parameters on the direct path.
struct SdlGlBits;
SdlGlBits GlWindowBits(const D3DPRESENT_PARAMETERS& params);

// ---------------------------------------------------------------------------
// Objects

class GlDevice;

class GlDirect3D final : public IDirect3D8 {
public:
    GlDirect3D();
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice8** returnedDeviceInterface) override;

private:
    ~GlDirect3D() override = default;
    ULONG refs;
};

// Reference counts shared by the device's resources: the public count of
// AddRef/Release, and bindings the device holds (SetTexture, SetStreamSource)
// without raising it, as Direct3D 8 does, so that a resource left bound does
// not keep its device alive. A resource with public references holds one on
// its device; it is freed once both counts are zero.
class GlResource {
public:
    explicit GlResource(GlDevice* device);
    virtual ~GlResource();
    ULONG AddRefResource();
    ULONG ReleaseResource();
    void Bind();
    void Unbind();
    GlDevice* Device() const { return device; }

private:
    GlDevice* device;
    ULONG refs;
    ULONG bindings;
};

// The storage behind a vertex buffer: GL buffer objects mapped once,
// persistently and coherently, so Lock and Unlock make no GL call. A discard
// lock moves to another slot whose draws have finished, keeping the old
// slot's contents for the draws still reading them. Usage flags change
// nothing: every buffer can take discard locks.
class GlVertexBuffer final : public IDirect3DVertexBuffer8, public GlResource {
public:
    GlVertexBuffer(GlDevice* device, UINT length);
    ~GlVertexBuffer() override;
    bool Init();
    ULONG AddRef() override { return AddRefResource(); }
    ULONG Release() override { return ReleaseResource(); }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;

    UINT Length() const { return length; }
    GLuint CurrentName() const { return slots[current].name; }
    // Records that draws of the frame read the current slot.
    void MarkDrawn(uint64_t frame) { slots[current].lastFrame = frame; }
    size_t SlotCount() const { return slotCount; }

    static constexpr size_t kMaxSlots = 16;

private:
    struct Slot {
        GLuint name;
        BYTE* data;
        uint64_t lastFrame;  // UINT64_MAX: never drawn
    };
    bool AddSlot();

    UINT length;
    Slot slots[kMaxSlots];
    size_t slotCount;
    size_t current;
    UINT lockCount;  // Direct3D 8 lets locks nest
};

class GlTexture final : public IDirect3DTexture8, public GlResource {
public:
    GlTexture(GlDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~GlTexture() override;
    HRESULT Init();
    ULONG AddRef() override { return AddRefResource(); }
    ULONG Release() override { return ReleaseResource(); }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    GLuint Name() const { return name; }
    D3DPOOL Pool() const { return pool; }
    // IDirect3DDevice8::UpdateTexture with this texture as the destination.
    HRESULT UpdateFrom(const GlTexture& source);

private:
    void Upload(UINT level);

    typedef D3d8TextureLevel Level;
    UINT width, height, requestedLevels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    GlPixelFormat pixel;
    std::vector<Level> levels;
    std::unique_ptr<BYTE[]> memory;
    GLuint name;
};

// A lockable system-memory surface (CreateImageSurface, GetFrontBuffer's
// destination); rows are aligned to 64 bytes.
class GlSurface final : public IDirect3DSurface8, public GlResource {
public:
    GlSurface(GlDevice* device, UINT width, UINT height, D3DFORMAT format);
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
    GlPixelFormat pixel;
    std::unique_ptr<BYTE[]> memory;
    bool locked;
};

// The back buffer and its presentation on one of the present paths: the
// window's own framebuffer (direct), or framebuffer objects. Flip and discard
// swap two of them, so the presented image stays readable as the front
// buffer; the copy swap effect keeps the back buffer.
class GlSwapChain {
public:
    GlSwapChain();
    ~GlSwapChain();
    // Creates the buffers; the device's context is current. Negative on failure,
    // with nothing left behind.
    HRESULT Create(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, GLsizei samples, GlPresentPath path);
    void Destroy();
    GLuint BackFramebuffer() const { return msaaFbo ? msaaFbo : fbo[back]; }  // 0: the window's
    GlPresentPath Path() const { return path; }
    int Width() const { return width; }
    int Height() const { return height; }
    bool HasDepth() const { return depthFormat != 0; }
    bool HasStencil() const { return depthFormat == GL_DEPTH24_STENCIL8; }
    // Presents on the path (the copy blits the back buffer to the window;
    // sourceRect/destRect: copy swap effect only) and swaps; a direct path
    // whose window was resized away turns into the copy. Leaves the back
    // buffer bound for drawing.
    HRESULT Present(const RECT* sourceRect, const RECT* destRect);
    // On the direct path, a window no longer of the back buffer's size turns
    // the device to the copy before anything is drawn into the window's
    // framebuffer at that size; called as a frame begins.
    void LeaveDirectIfResized();
    // Renders the last presented image, scaled to destWidth x destHeight, into
    // rows of B, G, R, A bytes at dest (top-down, pitch bytes apart).
    bool ReadFront(int destWidth, int destHeight, BYTE* dest, UINT pitch);
    // The back buffer as it is now, at its own size, in the same layout.
    bool ReadBack(BYTE* dest, UINT pitch);
    // Where the back buffer lands in a drawable of width x height: the whole of
    // it when windowed, aspect kept with black bars in full screen.
    void PresentRect(int drawableWidth, int drawableHeight, int* x, int* y, int* w, int* h) const;

private:
    // The framebuffer objects of the flip and copy paths.
    HRESULT CreateBuffers();
    bool CreateColorBuffer(GLuint* renderbuffer, GLsizei samples);
    bool ReadFramebuffer(GLuint source, int destWidth, int destHeight, BYTE* dest, UINT pitch);
    void BindBack();

    SDL_Window* window;
    int width, height;
    GLenum colorFormat, depthFormat;
    GLsizei samples;
    D3DSWAPEFFECT swapEffect;
    bool windowed;
    GLuint fbo[2], color[2], depth;
    GLuint msaaFbo, msaaColor;
    int back, front;
    GLuint readFbo, readColor;  // scaled copies for ReadFront
    int readWidth, readHeight;
    GlPresentPath path;
};

// Copies the desktop's pixels in bounds (screen coordinates) into rows of
// B, G, R, A bytes; false where the window system does not let us read them.
bool GlReadDesktop(SDL_Window* window, const SDL_Rect& bounds, BYTE* dest, UINT pitch);

// Vertex-buffer slots are reused once the frame that drew from them is done:
// one fence per presented frame, a ring of kFrameFences.
class GlFrameFences {
public:
    GlFrameFences();
    void Destroy();
    // Fences everything issued so far as frame `frame`.
    void EndFrame(uint64_t frame);
    // True when all GL work of the frame has finished (never blocks).
    bool Done(uint64_t frame, uint64_t currentFrame);
    // Waits until the frame's GL work has finished.
    void Wait(uint64_t frame, uint64_t currentFrame);

    static constexpr size_t kFrameFences = 8;

private:
    GLsync fences[kFrameFences];
    uint64_t fenceFrames[kFrameFences];
};

class GlDevice final : public IDirect3DDevice8 {
public:
    GlDevice(GlDirect3D* d3d, HWND hwnd, SDL_Window* window);
    ~GlDevice() override;
    // Creates the context and swap chain, applies the defaults; negative on
    // failure, leaving the window as it was.
    HRESULT Init(D3DPRESENT_PARAMETERS* params);

    ULONG AddRef() override;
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

    // For the resources. Making the context current sends the waiting draws
    // first, so that whatever a resource does next comes after them.
    void MakeCurrent();
    // Draws wait in a run that one glMultiDrawArrays issues: a draw joins it
    // when no state changed since the run began. Anything else that reaches
    // OpenGL, or writes storage a waiting draw reads, sends the run first.
    void FlushDraws() {
        if (pendingDraws) IssueDraws();
    }
    uint64_t Frame() const { return frame; }
    GlFrameFences& Fences() { return fences; }
    void StreamStorageMoved(GlVertexBuffer* buffer);
    // Binds a texture on unit 0 for an upload; the stage bindings are restored
    // at the next draw.
    void BindTextureForUpload(GLuint name);
    void TextureDeleted(GLuint name);
    // The largest texture side offered: what OpenGL takes, but no more than a
    // Direct3D 8 device of the time (GetDeviceCaps reports the same).
    static constexpr GLint kLargestTextureSide = 4096;
    GLint MaxTextureSize() const { return maxTextureSize < kLargestTextureSide ? maxTextureSize : kLargestTextureSide; }

    // Test hook: the back buffer as it is now, rows top-down, ARGB words.
    bool ReadBackBuffer(std::vector<DWORD>* pixels, int* width, int* height);
    const GlSwapChain& SwapChain() const { return swapChain; }

    static constexpr DWORD kMaxRenderStates = 256;
    static constexpr DWORD kMaxStages = 8;
    static constexpr DWORD kMaxStageStates = 32;
    static constexpr DWORD kMaxLights = 8;

    // Dirty groups, one bit each, applied in the order of state_groups.h at
    // the next draw.
    enum DirtyBit {
#define KORVALEN_GL_DIRTY_BIT(group, renderStates, stageStates) kDirty##group,
        KORVALEN_GL_STATE_GROUPS(KORVALEN_GL_DIRTY_BIT)
#undef KORVALEN_GL_DIRTY_BIT
            kDirtyCount
    };
    typedef uint32_t DirtyMask;
    static_assert(kDirtyCount <= 8 * sizeof(DirtyMask), "more dirty groups than bits in the dirty mask");
    static constexpr DirtyMask kAllDirty = ~DirtyMask(0) >> (8 * sizeof(DirtyMask) - kDirtyCount);
    typedef void (*ApplyFunction)(GlDevice& device);
    static constexpr uint8_t kNoGroup = 0xFF;  // a state that is recorded only

private:
    friend struct GlDeviceApply;
    // The dirty group a render state or stage state belongs to; kNoGroup for
    // the states that are recorded only.
    static uint8_t RenderStateGroup(DWORD state);
    static uint8_t StageStateGroup(DWORD type);

    // Makes the context; a direct *path whose window framebuffer did not come
    // out exactly as asked turns into the copy.
    bool CreateContext(const D3DPRESENT_PARAMETERS& params, GLsizei* samples, GlPresentPath* path);
    bool ExactDisplayMode(const D3DPRESENT_PARAMETERS& params, SDL_DisplayMode* mode);
    bool EnterFullScreen(const D3DPRESENT_PARAMETERS& params);
    void LeaveFullScreen();
    void SetDefaults(const D3DPRESENT_PARAMETERS& params);
    D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
    void MarkDirty(DirtyBit bit) { dirty |= DirtyMask(1) << bit; }
    void ApplyDirty();
    void IssueDraws();
    void DisplayBounds(SDL_Rect* bounds, D3DDISPLAYMODE* mode);
    void SetCap(GLenum cap, bool* shadow, bool on);
    void ActiveUnit(GLuint unit);

    ULONG refs;
    GlDirect3D* d3d;
    HWND hwnd;
    SDL_Window* window;
    SDL_GLContext context;
    bool windowed;
    bool fullScreenEntered;
    D3DFORMAT backBufferFormat;
    GlSwapChain swapChain;
    GlFrameFences fences;
    uint64_t frame;
    bool inScene;
    GLint maxTextureSize;
    GLint maxRenderbufferSize;
    GLuint stageUnits;  // texture units the fixed-function pipeline has, <= kMaxStages
    bool zeroToOneDepth;

    // Recorded Direct3D state.
    DWORD renderStates[kMaxRenderStates];
    DWORD stageStates[kMaxStages][kMaxStageStates];
    D3DMATRIX world, view, projection, textureMatrices[8], extraWorlds[3];
    bool viewIsIdentity;
    D3DMATERIAL8 material;
    D3DLIGHT8 lights[kMaxLights];
    bool lightEnabled[kMaxLights];
    bool lightDefined[kMaxLights];
    GlTexture* textures[kMaxStages];
    GlVertexBuffer* stream;
    UINT streamStride;
    DWORD fvf;
    GlVertexLayout layout;
    DirtyMask dirty;

    // The waiting run of draws: one mode, their first vertices and counts.
    static constexpr GLsizei kMaxPendingDraws = 64;
    GLenum pendingMode;
    GLsizei pendingDraws;
    GLint pendingFirst[kMaxPendingDraws];
    GLsizei pendingCounts[kMaxPendingDraws];

    // What GL has been given, to skip redundant calls.
    struct Shadow {
        bool depthTest, depthMask, cull, blend, alphaTest, fog, lighting, colorMaterial, scissor;
        GLenum depthFunc, cullFace, polygonMode, shadeModel, blendSrc, blendDst, fogMode;
        float fogDensity, fogStart, fogEnd;
        DWORD fogColor, ambient, clearColor;
        float clearDepth;
        GLuint activeUnit, clientUnit;
        bool unitEnabled[kMaxStages];
        GLuint boundTexture[kMaxStages];
        GLenum combineRgb[kMaxStages], combineAlpha[kMaxStages];
        GLenum sourceRgb[kMaxStages][2], sourceAlpha[kMaxStages][2];
        GLenum minFilter[kMaxStages], magFilter[kMaxStages], wrapS[kMaxStages], wrapT[kMaxStages];
        bool normalArray, colorArray, texCoordArray[kMaxStages];
        bool lightOn[kMaxLights];
    } gl;
    GLuint samplers[kMaxStages];
    GLuint whiteTexture;  // stands in for a stage without a texture: opaque white
};
