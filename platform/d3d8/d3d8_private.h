// Private header of the Direct3D 8 core: the classes behind the d3d8.h
// interfaces, the one translator of Direct3D's enums to GL, the two pipelines
// plugged into the state table, and the contract of the platform beside the
// core (platform/d3d8/desktop/ or platform/d3d8/webgl/). Never included by
// application code.
//
// The GL dialect is chosen at compile time: KORVALEN_GLES builds for OpenGL
// ES 3 as WebGL 2 has it; otherwise desktop OpenGL 3.3 or later, on a
// compatibility context (where the fixed-function pipeline can run) or a core
// one. The few differences are switched where they arise.
#pragma once

// d3d8.h first: win32.h defines APIENTRY, which the GL headers then keep.
#include "platform/d3d8.h"
#include "platform/d3d8/d3d8_defaults.h"
#include "platform/d3d8/d3d8_math.h"
#include "platform/d3d8/state_groups.h"
#include "platform/trace.h"

#ifdef KORVALEN_GLES
#include <GLES3/gl3.h>
#else
#include <GL/gl.h>
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The trace's prefix: "korvalen gl: " on the desktop, "korvalen webgl: " in the page.
#ifdef KORVALEN_GLES
const TraceSource kTraceD3d8 = kTraceWebgl;
#else
const TraceSource kTraceD3d8 = kTraceGl;
#endif

// ---------------------------------------------------------------------------
// GL entry points beyond OpenGL 1.1 on the desktop: loaded by the platform
// once a context exists (desktop/gl_functions.cpp), and called by their GL
// names through the defines below, as the GLES dialect calls them directly.

#ifndef KORVALEN_GLES
typedef void(APIENTRY* GlClientActiveTextureFunction)(GLenum texture);  // GL 1.3, compatibility only
// X(type, name, required): glName; the optional ones count only where the
// context's version or extensions have them.
#define KORVALEN_GL_FUNCTIONS(X)                                                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, true)                                             \
    X(GlClientActiveTextureFunction, ClientActiveTexture, false)                               \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, true)                                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, true)                                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, true)                                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, true)                         \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, true)                           \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv, true) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, true)                                         \
    X(PFNGLCLEARBUFFERFVPROC, ClearBufferfv, true)                                             \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, true)                                       \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, true)                                 \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, true)                                       \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample, true)           \
    X(PFNGLGETRENDERBUFFERPARAMETERIVPROC, GetRenderbufferParameteriv, true)                   \
    X(PFNGLGETINTERNALFORMATIVPROC, GetInternalformativ, false)                                \
    X(PFNGLGENBUFFERSPROC, GenBuffers, true)                                                   \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, true)                                             \
    X(PFNGLBINDBUFFERPROC, BindBuffer, true)                                                   \
    X(PFNGLBUFFERSTORAGEPROC, BufferStorage, true)                                             \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange, true)                                           \
    X(PFNGLGENSAMPLERSPROC, GenSamplers, true)                                                 \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers, true)                                           \
    X(PFNGLBINDSAMPLERPROC, BindSampler, true)                                                 \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri, true)                                     \
    X(PFNGLFENCESYNCPROC, FenceSync, true)                                                     \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync, true)                                           \
    X(PFNGLDELETESYNCPROC, DeleteSync, true)                                                   \
    X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex, true)                                         \
    X(PFNGLMULTIDRAWARRAYSPROC, MultiDrawArrays, true)                                         \
    X(PFNGLCLIPCONTROLPROC, ClipControl, false)                                                \
    X(PFNGLGETSTRINGIPROC, GetStringi, true)                                                   \
    X(PFNGLCREATESHADERPROC, CreateShader, true)                                               \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, true)                                               \
    X(PFNGLCOMPILESHADERPROC, CompileShader, true)                                             \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, true)                                                 \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, true)                                       \
    X(PFNGLDELETESHADERPROC, DeleteShader, true)                                               \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, true)                                             \
    X(PFNGLATTACHSHADERPROC, AttachShader, true)                                               \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, true)                                                 \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, true)                                               \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, true)                                     \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, true)                                             \
    X(PFNGLUSEPROGRAMPROC, UseProgram, true)                                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, true)                                   \
    X(PFNGLUNIFORM1IPROC, Uniform1i, true)                                                     \
    X(PFNGLUNIFORM3IVPROC, Uniform3iv, true)                                                   \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv, true)                                                   \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, true)                                                   \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv, true)                                                   \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, true)                                       \
    X(PFNGLUNIFORMMATRIX3X4FVPROC, UniformMatrix3x4fv, true)                                   \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, true)                                       \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, true)                                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, true)                                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, true)                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, true)                         \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, true)                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, true)                                 \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, true)

struct GlFunctions {
#define KORVALEN_GL_FUNCTION_FIELD(type, name, required) type name;
    KORVALEN_GL_FUNCTIONS(KORVALEN_GL_FUNCTION_FIELD)
#undef KORVALEN_GL_FUNCTION_FIELD
};
extern GlFunctions g_gl;

#define glActiveTexture g_gl.ActiveTexture
#define glClientActiveTexture g_gl.ClientActiveTexture
#define glGenFramebuffers g_gl.GenFramebuffers
#define glDeleteFramebuffers g_gl.DeleteFramebuffers
#define glBindFramebuffer g_gl.BindFramebuffer
#define glFramebufferRenderbuffer g_gl.FramebufferRenderbuffer
#define glCheckFramebufferStatus g_gl.CheckFramebufferStatus
#define glGetFramebufferAttachmentParameteriv g_gl.GetFramebufferAttachmentParameteriv
#define glBlitFramebuffer g_gl.BlitFramebuffer
#define glClearBufferfv g_gl.ClearBufferfv
#define glGenRenderbuffers g_gl.GenRenderbuffers
#define glDeleteRenderbuffers g_gl.DeleteRenderbuffers
#define glBindRenderbuffer g_gl.BindRenderbuffer
#define glRenderbufferStorageMultisample g_gl.RenderbufferStorageMultisample
#define glGetRenderbufferParameteriv g_gl.GetRenderbufferParameteriv
#define glGetInternalformativ g_gl.GetInternalformativ
#define glGenBuffers g_gl.GenBuffers
#define glDeleteBuffers g_gl.DeleteBuffers
#define glBindBuffer g_gl.BindBuffer
#define glBufferStorage g_gl.BufferStorage
#define glMapBufferRange g_gl.MapBufferRange
#define glGenSamplers g_gl.GenSamplers
#define glDeleteSamplers g_gl.DeleteSamplers
#define glBindSampler g_gl.BindSampler
#define glSamplerParameteri g_gl.SamplerParameteri
#define glFenceSync g_gl.FenceSync
#define glClientWaitSync g_gl.ClientWaitSync
#define glDeleteSync g_gl.DeleteSync
#define glProvokingVertex g_gl.ProvokingVertex
#define glMultiDrawArrays g_gl.MultiDrawArrays
#define glClipControl g_gl.ClipControl
#define glGetStringi g_gl.GetStringi
#define glCreateShader g_gl.CreateShader
#define glShaderSource g_gl.ShaderSource
#define glCompileShader g_gl.CompileShader
#define glGetShaderiv g_gl.GetShaderiv
#define glGetShaderInfoLog g_gl.GetShaderInfoLog
#define glDeleteShader g_gl.DeleteShader
#define glCreateProgram g_gl.CreateProgram
#define glAttachShader g_gl.AttachShader
#define glLinkProgram g_gl.LinkProgram
#define glGetProgramiv g_gl.GetProgramiv
#define glGetProgramInfoLog g_gl.GetProgramInfoLog
#define glDeleteProgram g_gl.DeleteProgram
#define glUseProgram g_gl.UseProgram
#define glGetUniformLocation g_gl.GetUniformLocation
#define glUniform1i g_gl.Uniform1i
#define glUniform3iv g_gl.Uniform3iv
#define glUniform3fv g_gl.Uniform3fv
#define glUniform4fv g_gl.Uniform4fv
#define glUniform2fv g_gl.Uniform2fv
#define glUniformMatrix3fv g_gl.UniformMatrix3fv
#define glUniformMatrix3x4fv g_gl.UniformMatrix3x4fv
#define glUniformMatrix4fv g_gl.UniformMatrix4fv
#define glGenVertexArrays g_gl.GenVertexArrays
#define glDeleteVertexArrays g_gl.DeleteVertexArrays
#define glBindVertexArray g_gl.BindVertexArray
#define glEnableVertexAttribArray g_gl.EnableVertexAttribArray
#define glDisableVertexAttribArray g_gl.DisableVertexAttribArray
#define glVertexAttribPointer g_gl.VertexAttribPointer
#define glVertexAttrib4f g_gl.VertexAttrib4f
#endif

// ---------------------------------------------------------------------------
// GL error checks (off by default) and the GL objects the platforms build
// their back buffers from (gl_objects.cpp); the trace is platform/trace.h.

// KORVALEN_GL_CHECK=1: glGetError after each GL batch; errors are traced
// and counted so tests can assert that none occurred.
extern bool g_glCheck;
void GlCheckErrorsAt(const char* where);
unsigned GlErrorCount();
#define GL_CHECK(where)                        \
    do {                                       \
        if (g_glCheck) GlCheckErrorsAt(where); \
    } while (0)
// Forgets the errors GL holds, so that the next glGetError speaks of what follows.
void GlClearErrors();

// Renderbuffer storage of that format, sample count (0: single) and size;
// false, with *renderbuffer still to be deleted, where GL refuses it.
bool GlCreateRenderbuffer(GLenum format, GLsizei samples, int width, int height, GLuint* renderbuffer);
// A framebuffer object of that colour renderbuffer and depth one (0: none;
// depthFormat says whether it holds stencil); false where it is incomplete.
// Leaves it bound.
bool GlCreateFramebuffer(GLuint color, GLuint depth, GLenum depthFormat, GLuint* framebuffer);
// The bound read framebuffer's width x height pixels as rows of B, G, R, A
// bytes, top-down, pitch bytes apart (a multiple of 4, at least 4 x width).
void GlReadRows(int width, int height, BYTE* dest, UINT pitch);

// ---------------------------------------------------------------------------
// Enum translation (translate.cpp): small pure switches; default: reports the
// value once and reads it as the device does.

// How a texture level goes from Direct3D's memory to GL: as it is where the
// dialect takes Direct3D's byte order, else converted into a copy.
enum class GlConversion {
    kNone,
    kBgraToRgba,      // A8R8G8B8
    kBgrxToRgb,       // X8R8G8B8
    kBgrToRgb,        // R8G8B8
    kArgb1555ToRgba,  // A1R5G5B5
    kXrgb1555ToRgb,   // X1R5G5B5
};
struct GlPixelFormat {
    GLenum internalFormat;  // 0: not supported
    GLenum format;          // the layout GL is given
    GLenum type;
    UINT bytesPerPixel;  // of Direct3D's memory
    GlConversion conversion;
};
GlPixelFormat GlTextureFormat(D3DFORMAT format);
// Bytes a converted row of that many pixels takes, and the conversion itself.
size_t GlConvertedSize(GlConversion conversion, size_t pixels);
void GlConvertPixels(GlConversion conversion, const BYTE* source, size_t pixels, BYTE* dest);
UINT GlSurfaceBytesPerPixel(D3DFORMAT format);  // image surfaces; 0: not supported
GLenum GlColorBufferFormat(D3DFORMAT format);   // renderbuffers; 0: not supported
GLenum GlDepthBufferFormat(D3DFORMAT format);   // 0: not supported

GLenum GlBlendFactor(DWORD blend);
GLenum GlCompareFunc(DWORD func);
GLenum GlCullFace(DWORD cull);  // 0: culling off
GLenum GlMinFilter(DWORD minFilter, DWORD mipFilter);
GLenum GlMagFilter(DWORD magFilter);
GLenum GlAddressMode(DWORD address);
GLenum GlPrimitiveMode(D3DPRIMITIVETYPE type);

// Direct3D values as the device reads them, for the shader pipeline, which
// takes them as they are, and for the translations below.
DWORD D3d8FillMode(DWORD fill);      // an unknown mode: solid
DWORD D3d8ShadeMode(DWORD shade);    // an unknown mode: Gouraud
DWORD D3d8FogMode(DWORD fog);        // an unknown mode: no table fog
DWORD D3d8StageOperation(DWORD op);  // DISABLE, SELECTARG1, SELECTARG2 or MODULATE (unknown ones)
DWORD D3d8StageArgument(DWORD arg);  // DIFFUSE, CURRENT (unknown ones) or TEXTURE; modifiers dropped

#ifndef KORVALEN_GLES
GLenum GlPolygonMode(DWORD fill);  // WebGL has none: the GLES dialect draws wireframe as lines
GLenum GlShadeModel(DWORD shade);
GLenum GlFogMode(DWORD fog);   // 0: no table fog
GLenum GlCombineOp(DWORD op);  // for enabled stages
GLenum GlCombineSource(DWORD arg);
#endif

// ---------------------------------------------------------------------------
// The platform beside the core: the window's GL context, the back buffer and
// its presentation, the front buffer and the display. platform/d3d8/desktop/
// implements it over SDL and desktop OpenGL, platform/d3d8/webgl/ over the
// page and WebGL 2; a build links one of them, and the core calls these
// functions directly.

struct D3d8Output;  // a device's context, back buffer and presentation

// What a new context offers the core.
struct D3d8ContextFacts {
    bool fixedFunction;   // a compatibility context: the fixed-function pipeline can run on it
    bool zeroToOneDepth;  // glClipControl: GL clips z to [0, w] itself
};

// IDirect3D8::GetAdapterDisplayMode; mode is not null.
HRESULT D3d8AdapterMode(UINT adapter, D3DDISPLAYMODE* mode);
// The client size of a window of ours; false for an unknown window.
bool D3d8WindowSize(HWND hwnd, int* width, int* height);
// The window's context for these checked parameters (the back buffer's size,
// format, depth, samples, window or full screen), made current; null where it
// cannot be had (traced).
D3d8Output* D3d8OpenOutput(HWND hwnd, const D3DPRESENT_PARAMETERS& params, D3d8ContextFacts* facts);
// The back buffer with the sample count the core found offered, bound for
// drawing, and full screen where asked. Negative on failure.
HRESULT D3d8CreateSwapChain(D3d8Output* output, const D3DPRESENT_PARAMETERS& params, GLsizei samples);
// Releases whatever the output holds, on any partial state, also where the
// window is gone.
void D3d8CloseOutput(D3d8Output* output);
// False once the window, and with it the context, is gone.
bool D3d8MakeOutputCurrent(D3d8Output* output);
// Called as a frame begins (BeginScene, Clear), before anything is drawn.
void D3d8BeginFrame(D3d8Output* output);
// Presents the back buffer; the rectangles are checked (copy swap effect
// only) and in Direct3D's pixels. Leaves the back buffer bound for drawing.
HRESULT D3d8PresentOutput(D3d8Output* output, const RECT* sourceRect, const RECT* destRect);
// IDirect3DDevice8::GetDisplayMode: the display the device shows on.
void D3d8OutputDisplayMode(D3d8Output* output, D3DDISPLAYMODE* mode);
// The front buffer over the whole display (GetDisplayMode's size) as rows of
// B, G, R, A bytes, top-down, pitch bytes apart; alpha is the core's.
HRESULT D3d8ReadFrontBuffer(D3d8Output* output, BYTE* bits, UINT pitch);
#ifdef KORVALEN_GLES
// The page's context can be lost and given back (webgl/output.cpp): true once
// after it came back, when the output has made its own GL objects again and
// the device must make its own and its resources' (the old ones are gone).
bool D3d8OutputRestored(D3d8Output* output);
#endif

// ---------------------------------------------------------------------------
// Objects

class D3d8Device;

class D3d8Direct3D final : public IDirect3D8 {
public:
    D3d8Direct3D() : refs(1) {}
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice8** returnedDeviceInterface) override;

private:
    ~D3d8Direct3D() override = default;
    ULONG refs;
};

// Reference counts shared by the device's resources: the public count of
// AddRef/Release, and bindings the device holds (SetTexture, SetStreamSource)
// without raising it, as Direct3D 8 does, so that a resource left bound does
// not keep its device alive. A resource with public references holds one on
// its device; it is freed once both counts are zero.
class D3d8Resource {
public:
    explicit D3d8Resource(D3d8Device* device);
    virtual ~D3d8Resource();
    ULONG AddRefResource();
    ULONG ReleaseResource();
    void Bind() { ++bindings; }
    void Unbind();
    D3d8Device* Device() const { return device; }
#ifdef KORVALEN_GLES
    // Makes the GL objects again from the system-memory copy, after the page's
    // context was lost and given back; the old names are gone with it.
    virtual void RestoreGl() {}
    // The device's resources, for that restore.
    D3d8Resource* nextResource;
    D3d8Resource* previousResource;
#endif

private:
    D3d8Device* device;
    ULONG refs;
    ULONG bindings;
};

#ifndef KORVALEN_GLES
// Vertex-buffer storage is reused once the frame that drew from it is done:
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
#endif

// A vertex buffer. Desktop: GL buffer objects mapped once, persistently and
// coherently, so Lock and Unlock make no GL call; a discard lock moves to
// another slot whose draws have finished, keeping the old slot's contents for
// the draws still reading them. GLES (no buffer storage): a system-memory copy
// that Lock hands out and the last Unlock uploads after the waiting draws.
// Usage flags change nothing: every buffer can take discard locks.
class D3d8VertexBuffer final : public IDirect3DVertexBuffer8, public D3d8Resource {
public:
    D3d8VertexBuffer(D3d8Device* device, UINT length);
    ~D3d8VertexBuffer() override;
    HRESULT Init();
    ULONG AddRef() override { return AddRefResource(); }
    ULONG Release() override { return ReleaseResource(); }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;

    UINT Length() const { return length; }
    // The shader pipeline's vertex array object for this buffer: the GL name
    // (0: none yet) and the storage, stride and format it was last set up
    // for. Deleted with the buffer.
    struct VertexArray {
        GLuint name;
        GLuint buffer;
        UINT stride;
        DWORD fvf;
    };
    VertexArray& ShaderVertexArray() { return vertexArray; }
#ifdef KORVALEN_GLES
    GLuint Name() const { return name; }
    void MarkDrawn(uint64_t) {}
    void RestoreGl() override;
#else
    GLuint Name() const { return slots[current].name; }
    // Records that draws of the frame read the current slot.
    void MarkDrawn(uint64_t frame) { slots[current].lastFrame = frame; }

    static constexpr size_t kMaxSlots = 16;
#endif

private:
    UINT length;
    UINT lockCount;  // Direct3D 8 lets locks nest
    VertexArray vertexArray;
#ifdef KORVALEN_GLES
    bool CreateGlBuffer();
    std::unique_ptr<BYTE[]> memory;
    GLuint name;
    UINT dirtyBegin, dirtyEnd;  // bytes written under the open locks
#else
    struct Slot {
        GLuint name;
        BYTE* data;
        uint64_t lastFrame;  // UINT64_MAX: never drawn
    };
    bool AddSlot();

    Slot slots[kMaxSlots];
    size_t slotCount;
    size_t current;
#endif
};

// A GL 2D texture with a system-memory copy of every level: LockRect hands
// out that memory, UnlockRect uploads the level (converted where the dialect
// has no GL layout of Direct3D's byte order). A D3DPOOL_SYSTEMMEM texture is
// that memory alone, for UpdateTexture to copy. Filtering and addressing are
// the device's stage states, not kept here.
class D3d8Texture final : public IDirect3DTexture8, public D3d8Resource {
public:
    D3d8Texture(D3d8Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~D3d8Texture() override;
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
    HRESULT UpdateFrom(const D3d8Texture& source);
#ifdef KORVALEN_GLES
    void RestoreGl() override;
#endif

private:
    // The GL texture with every level of the system-memory copy.
    HRESULT CreateGlTexture();
    // A level's pixels in the layout GL is given.
    const BYTE* UploadData(UINT level);
    void Upload(UINT level);

    typedef D3d8TextureLevel Level;
    UINT width, height, requestedLevels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    GlPixelFormat pixel;
    std::vector<Level> levels;
    std::unique_ptr<BYTE[]> memory;
    std::vector<BYTE> converted;  // a level in GL's layout, where it differs
    GLuint name;
};

// A lockable system-memory surface (CreateImageSurface, GetFrontBuffer's
// destination); rows are aligned to 64 bytes.
class D3d8Surface final : public IDirect3DSurface8, public D3d8Resource {
public:
    D3d8Surface(D3d8Device* device, UINT width, UINT height, D3DFORMAT format);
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

struct D3d8Pipeline;
struct D3d8GlslState;

class D3d8Device final : public IDirect3DDevice8 {
public:
    D3d8Device(D3d8Direct3D* d3d, HWND hwnd);
    ~D3d8Device() override;
    // Checks the parameters, makes the context and swap chain through the
    // platform, chooses the pipeline and applies the defaults; negative on
    // failure, leaving the window as it was.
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

    // For the resources. Making the context current sends the waiting draws
    // first, so that whatever a resource does next comes after them; false
    // once the window and its context are gone (GL objects went with it).
    bool MakeCurrent();
    // Draws wait in a run that goes to GL as one call: a draw joins it when no
    // state changed since the run began. Anything else that reaches GL, or
    // writes storage a waiting draw reads, sends the run first.
    void FlushDraws() {
        if (pendingDraws) IssueDraws();
    }
    uint64_t Frame() const { return frame; }
#ifndef KORVALEN_GLES
    GlFrameFences& Fences() { return fences; }
#endif
    void StreamStorageMoved(D3d8VertexBuffer* buffer);
#ifdef KORVALEN_GLES
    void AddResource(D3d8Resource* resource);
    void RemoveResource(D3d8Resource* resource);
#endif
    // Binds a texture on unit 0 for an upload; the stage bindings are restored
    // at the next draw.
    void BindTextureForUpload(GLuint name);
    void TextureDeleted(GLuint name);
    // The largest texture side offered: what GL takes, but no more than a
    // Direct3D 8 device of the time (GetDeviceCaps reports the same).
    static constexpr GLint kLargestTextureSide = 4096;
    GLint MaxTextureSize() const { return maxTextureSize < kLargestTextureSide ? maxTextureSize : kLargestTextureSide; }
    D3d8Output* Output() const { return output; }
    const D3d8Pipeline* Pipeline() const { return pipeline; }

    static constexpr DWORD kMaxRenderStates = 256;
    static constexpr DWORD kMaxStages = 8;
    static constexpr DWORD kMaxStageStates = 32;
    static constexpr DWORD kMaxLights = 8;

    // Dirty groups, one bit each, applied in the order of state_groups.h at
    // the next draw.
    enum DirtyBit {
#define KORVALEN_D3D8_DIRTY_BIT(group, renderStates, stageStates) kDirty##group,
        KORVALEN_D3D8_STATE_GROUPS(KORVALEN_D3D8_DIRTY_BIT)
#undef KORVALEN_D3D8_DIRTY_BIT
            kDirtyCount
    };
    typedef uint32_t DirtyMask;
    static_assert(kDirtyCount <= 8 * sizeof(DirtyMask), "more dirty groups than bits in the dirty mask");
    static constexpr DirtyMask kAllDirty = ~DirtyMask(0) >> (8 * sizeof(DirtyMask) - kDirtyCount);
    typedef void (*ApplyFunction)(D3d8Device& device);
    static constexpr uint8_t kNoGroup = 0xFF;  // a state that is recorded only

private:
    friend struct SharedApply;
    friend struct FfpApply;
    friend struct GlslApply;

    // The dirty group a render state or stage state belongs to; kNoGroup for
    // the states that are recorded only.
    static uint8_t RenderStateGroup(DWORD state);
    static uint8_t StageStateGroup(DWORD type);

    // Direct3D 8's refusals of presentation parameters, with the defaults of
    // a window filled in.
    HRESULT CheckParameters(D3DPRESENT_PARAMETERS* params);
    // The context's limits against the parameters: the back buffer's size,
    // and the sample count the formats offer.
    bool CheckLimits(const D3DPRESENT_PARAMETERS& params, GLsizei* samples);
    bool SetDefaults(const D3DPRESENT_PARAMETERS& params);
    // The GL side of the defaults: GL's state as the shadow holds it, the
    // pipeline's objects, the samplers and the white texture.
    bool SetUpGl();
    // A frame begins (BeginScene, Clear).
    void BeginFrame();
#ifdef KORVALEN_GLES
    // After the page's context came back: every GL object made again, the
    // Direct3D state and the resources' contents as they were.
    void RestoreGl();
#endif
    D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
    void MarkDirty(DirtyBit bit) { dirty |= DirtyMask(1) << bit; }
    void ApplyDirty();
    void IssueDraws();
    void SetCap(GLenum cap, bool* shadow, bool on);
    void ActiveUnit(GLuint unit);

    ULONG refs;
    D3d8Direct3D* d3d;
    HWND hwnd;
    D3d8Output* output;
    const D3d8Pipeline* pipeline;
    int width, height;   // of the back buffer
    GLenum depthFormat;  // 0: no depth buffer
    D3DSWAPEFFECT swapEffect;
    uint64_t frame;
    bool inScene;
    GLint maxTextureSize;
    GLuint stageUnits;  // texture stages the pipeline evaluates, <= kMaxStages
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
    D3d8Texture* textures[kMaxStages];
    D3d8VertexBuffer* stream;
    UINT streamStride;
    DWORD fvf;
    D3d8VertexLayout layout;
    DirtyMask dirty;
#ifdef KORVALEN_GLES
    D3d8Resource* resources;  // every live resource, for RestoreGl
#endif

    // The waiting run of draws: one mode, their first vertices and counts.
    static constexpr GLsizei kMaxPendingDraws = 64;
    GLenum pendingMode;
    GLsizei pendingDraws;
    GLint pendingFirst[kMaxPendingDraws];
    GLsizei pendingCounts[kMaxPendingDraws];
    void DropDraws() { pendingDraws = 0; }
#ifdef KORVALEN_GLES
    // A run's draws as one list in the element buffer (runIndices), kept
    // while the same run repeats: the draws' triangles, lines or points, or in
    // wireframe (WebGL has no polygon mode) every triangle's edges. The
    // list's GL mode, and its index count in *count.
    struct IndexedRun {
        GLenum mode;
        bool wireframe;
        GLsizei draws;
        GLint first[kMaxPendingDraws];
        GLsizei counts[kMaxPendingDraws];
        GLsizei indexCount;
    };
    GLenum UploadRunIndices(GLsizei* count);
    GLuint runIndices;
    GLsizeiptr runIndicesSize;
    std::vector<uint32_t> indices;
    IndexedRun indexedRun;
#endif

    // What GL has been given of the state both pipelines apply alike, to
    // skip redundant calls.
    struct Shadow {
        bool depthTest, depthMask, cull, blend;
        GLenum depthFunc, cullFace, blendSrc, blendDst;
        DWORD fillMode;  // D3DFILLMODE; the GLES dialect draws wireframe as lines itself
        GLenum polygonMode;
        DWORD clearColor;
        float clearDepth;
        GLuint activeUnit;
        GLuint boundTexture[kMaxStages];
        GLenum minFilter[kMaxStages], magFilter[kMaxStages], wrapS[kMaxStages], wrapT[kMaxStages];
    } gl;
    GLuint samplers[kMaxStages];
    GLuint whiteTexture;  // stands in for a stage without a texture: opaque white

#ifndef KORVALEN_GLES
    GlFrameFences fences;
    // What the fixed-function pipeline has given GL.
    struct FfpShadow {
        bool alphaTest, fog, lighting, colorMaterial;
        GLenum shadeModel, fogMode;
        float fogDensity, fogStart, fogEnd;
        DWORD fogColor, ambient;
        GLuint clientUnit;
        bool unitEnabled[kMaxStages];
        GLenum combineRgb[kMaxStages], combineAlpha[kMaxStages];
        GLenum sourceRgb[kMaxStages][2], sourceAlpha[kMaxStages][2];
        bool normalArray, colorArray, texCoordArray[kMaxStages];
        bool lightOn[kMaxLights];
    } ffp;
#endif

    // The shader pipeline's programs and what they were given (glsl_pipeline.cpp).
    D3d8GlslState* glsl;
};

// A pipeline: apply functions for the dirty groups, one per group of
// state_groups.h in its order, and what it sets up and tears down with the
// device. The device calls them through this table, chosen at CreateDevice.
struct D3d8Pipeline {
    const char* name;  // as KORVALEN_PIPELINE names it
    D3d8Device::ApplyFunction apply[D3d8Device::kDirtyCount];
    // Called before the dirty groups are applied, where a pipeline chooses
    // what they apply to (the shader pipeline's program); may be null.
    D3d8Device::ApplyFunction prepare;
    // The pipeline's GL objects, fixed settings and stage count; false (traced)
    // where they cannot be had, and the device then fails.
    bool (*create)(D3d8Device& device);
    void (*destroy)(D3d8Device& device);
    // Drops, with no GL call, what the pipeline keeps of objects a lost
    // context took with it, so that create can run again; null where the
    // pipeline keeps nothing.
    void (*forget)(D3d8Device& device);
};
#ifndef KORVALEN_GLES
extern const D3d8Pipeline kFfpPipeline;  // OpenGL's fixed function (ffp_pipeline.cpp)
#endif
extern const D3d8Pipeline kGlslPipeline;  // a GLSL program of the fixed function (glsl_pipeline.cpp)

// The apply functions of the groups that are plain GL state, the same in
// both pipelines (state_apply.cpp); a pipeline's own apply struct derives from
// this one, so its table names the shared function wherever it has none.
struct SharedApply {
    static void Depth(D3d8Device& d);
    static void Cull(D3d8Device& d);
    static void Fill(D3d8Device& d);
    static void Blend(D3d8Device& d);
    static void Samplers(D3d8Device& d);
    static void Textures(D3d8Device& d);
};
