// The raw-OpenGL baseline: what the frame costs with nothing between the
// scene and OpenGL. Same geometry (24-vertex cube mesh in one buffer, 64 world
// matrices, 384 strips of two triangles), same states (depth test, per-pixel
// exponential fog, modulated mipmapped R8G8B8 texture, screen-blended text
// quads) and so the same picture.
#include "bench/baseline.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/win32/sdl/sdl_backend.h"
#include "tests/support/reference_images.h"

namespace {

PFNGLGENBUFFERSPROC pglGenBuffers;
PFNGLBINDBUFFERPROC pglBindBuffer;
PFNGLBUFFERDATAPROC pglBufferData;
PFNGLDELETEBUFFERSPROC pglDeleteBuffers;

template <typename T>
bool Load(T* function, const char* name) {
    *function = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return *function != nullptr;
}

struct Vertex {
    float x, y, z, nx, ny, nz, tu, tv;
};

// The cube of edge 2: six faces of four vertices, each face a strip.
const Vertex kCube[24] = {
    {-1, -1, 1, 0, 0, 1, 0, 1},   {1, -1, 1, 0, 0, 1, 1, 1},   {-1, 1, 1, 0, 0, 1, 0, 0},   {1, 1, 1, 0, 0, 1, 1, 0},
    {-1, -1, -1, 0, 0, -1, 1, 1}, {-1, 1, -1, 0, 0, -1, 1, 0}, {1, -1, -1, 0, 0, -1, 0, 1}, {1, 1, -1, 0, 0, -1, 0, 0},
    {-1, 1, -1, 0, 1, 0, 0, 0},   {-1, 1, 1, 0, 1, 0, 0, 1},   {1, 1, -1, 0, 1, 0, 1, 0},   {1, 1, 1, 0, 1, 0, 1, 1},
    {-1, -1, -1, 0, -1, 0, 1, 0}, {1, -1, -1, 0, -1, 0, 0, 0}, {-1, -1, 1, 0, -1, 0, 1, 1}, {1, -1, 1, 0, -1, 0, 0, 1},
    {1, -1, -1, 1, 0, 0, 1, 1},   {1, 1, -1, 1, 0, 0, 1, 0},   {1, -1, 1, 1, 0, 0, 0, 1},   {1, 1, 1, 1, 0, 0, 0, 0},
    {-1, -1, -1, -1, 0, 0, 0, 1}, {-1, -1, 1, -1, 0, 0, 1, 1}, {-1, 1, -1, -1, 0, 0, 0, 0}, {-1, 1, 1, -1, 0, 0, 1, 0},
};

struct GlyphVertex {
    float x, y, tu, tv;
};

// The program loads both images as R8G8B8 textures: no alpha channel, so its
// black colour key leaves black texels of alpha 1, and so does this. The mip
// chain is made here with the program's 2 x 2 box filter, not by
// glGenerateMipmap: llvmpipe's generated chain for the font texture made some
// processes stall about 2 ms per frame in the text pass, so that one run's
// baseline was not another's.
unsigned UploadMipmapped(const RgbImage& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of 3-byte pixels
    std::vector<uint8_t> rgb = image.rgb;
    int width = image.width, height = image.height;
    for (int level = 0;; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        if (width == 1 && height == 1) break;
        int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
        std::vector<uint8_t> next(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                    int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                    int sum = rgb[(size_t(y0) * width + x0) * 3 + c] + rgb[(size_t(y0) * width + x1) * 3 + c] +
                              rgb[(size_t(y1) * width + x0) * 3 + c] + rgb[(size_t(y1) * width + x1) * 3 + c];
                    next[(size_t(y) * w + x) * 3 + c] = uint8_t((sum + 2) / 4);
                }
        rgb.swap(next);
        width = w;
        height = h;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

}  // namespace

void FinishGl() { glFinish(); }

Baseline::~Baseline() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        GLuint buffers[2] = {cubeBuffer_, fontBuffer_};
        if (pglDeleteBuffers) pglDeleteBuffers(2, buffers);
        GLuint textures[2] = {cubeTexture_, fontTexture_};
        glDeleteTextures(2, textures);
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
}

bool Baseline::Create(const BaselineWindow& kind, const char** error) {
    width_ = kind.width;
    height_ = kind.height;
    // A context made on the window's own visual (SDL's attributes as it starts
    // with them), and on X11 a visual of exactly 8-8-8 colour (5-6-5 at 16
    // bits where the display has it), no alpha and the depth asked, as the
    // program's window has on its direct present path.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kind.depthBits);
    Uint32 flags = SDL_WINDOW_OPENGL | (kind.fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    unsigned long visual = kind.colorBits == 16 ? SdlExactGlVisual(probe, {5, 6, 5, 0, kind.depthBits, 0, 0}) : 0;
    if (!visual) visual = SdlExactGlVisual(probe, {8, 8, 8, 0, kind.depthBits, 0, 0});
    if (probe) SDL_DestroyWindow(probe);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", visual);
    if (visual) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
    window_ = SDL_CreateWindow("korvalen baseline", kind.x, kind.y, width_, height_, flags);
    SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    // Leave the attributes as SDL starts with them, for the device's next window.
    SDL_GL_ResetAttributes();
    if (!context_) {
        *error = "no baseline window or GL context";
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    if (!Load(&pglGenBuffers, "glGenBuffers") || !Load(&pglBindBuffer, "glBindBuffer") ||
        !Load(&pglBufferData, "glBufferData") || !Load(&pglDeleteBuffers, "glDeleteBuffers")) {
        *error = "GL entry points missing";
        return false;
    }
    renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glGetIntegerv(GL_DEPTH_BITS, &depthBits_);

    pglGenBuffers(1, &cubeBuffer_);
    pglBindBuffer(GL_ARRAY_BUFFER, cubeBuffer_);
    pglBufferData(GL_ARRAY_BUFFER, sizeof kCube, kCube, GL_STATIC_DRAW);

    // 256 glyph quads of 16 x 16 text-screen units from a 16 x 16 cell atlas.
    GlyphVertex glyphs[256 * 4];
    for (int g = 0; g < 256; ++g) {
        float u = (g % 16) / 16.0f, v = (g / 16) / 16.0f, d = 1 / 16.0f;
        glyphs[4 * g] = {0, 0, u, v + d};
        glyphs[4 * g + 1] = {16, 0, u + d, v + d};
        glyphs[4 * g + 2] = {0, 16, u, v};
        glyphs[4 * g + 3] = {16, 16, u + d, v};
    }
    pglGenBuffers(1, &fontBuffer_);
    pglBindBuffer(GL_ARRAY_BUFFER, fontBuffer_);
    pglBufferData(GL_ARRAY_BUFFER, sizeof glyphs, glyphs, GL_STATIC_DRAW);
    pglBindBuffer(GL_ARRAY_BUFFER, 0);

    // Both images read independently of the program's loader.
    RgbImage cube, font;
    if (!DecodeJpegFile("data/textura.JPG", &cube)) {
        *error = "cannot read data/textura.JPG";
        return false;
    }
    cubeTexture_ = UploadMipmapped(cube);
    if (!LoadBmpFile("data/font.bmp", &font)) {
        *error = "cannot read data/font.bmp";
        return false;
    }
    fontTexture_ = UploadMipmapped(font);

    // States that never change.
    const GLfloat grey[4] = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, 0.1f);
    glFogf(GL_FOG_START, 1.0f);
    glFogf(GL_FOG_END, 30.0f);
    glFogfv(GL_FOG_COLOR, grey);
    glHint(GL_FOG_HINT, GL_NICEST);
    glClearColor(grey[0], grey[1], grey[2], 1);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    return true;
}

void Baseline::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Baseline::DrawText(const char* text) {
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; text[i]; ++i) {
        int glyph = (unsigned char)text[i] - 32;
        GLfloat m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 11.0f * i, 584, 0, 1};
        glLoadMatrixf(m);
        glDrawArrays(GL_TRIANGLE_STRIP, 4 * (glyph & 255), 4);
    }
}

void Baseline::Frame(float frameSeconds) {
    glViewport(0, 0, width_, height_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Perspective: vertical field of view 45 degrees, near 0.1, far 100.
    const float s = 2.4142136f, aspect = float(width_) / float(height_), n = 0.1f, f = 100.0f;
    GLfloat projection[16] = {s / aspect,          0, 0, 0, 0, s, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0,
                              2 * f * n / (n - f), 0};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, cubeTexture_);
    pglBindBuffer(GL_ARRAY_BUFFER, cubeBuffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(0));
    glNormalPointer(GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(12));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(24));

    spin_ += frameSeconds * 90;
    float a = spin_ * 0.017453292f, c = std::cos(a), sn = std::sin(a);
    glMatrixMode(GL_MODELVIEW);
    // The camera at (0, 0, 7) looking down -z; each cube turned about its own y axis.
    for (float x = -6; x < 6.1f; x += 4)
        for (float y = -2; y < 2.1f; y += 4)
            for (float z = -4; z > -32.1f; z -= 4) {
                GLfloat m[16] = {c, 0, -sn, 0, 0, 1, 0, 0, sn, 0, c, 0, x, y, z - 7, 1};
                glLoadMatrixf(m);
                for (int face = 0; face < 6; ++face) glDrawArrays(GL_TRIANGLE_STRIP, 4 * face, 4);
            }
    glDisable(GL_FOG);

    // Text: an 800 x 600 screen over the viewport, screen-blended glyphs, no depth.
    GLfloat ortho[16] = {2 / 800.0f, 0, 0, 0, 0, 2 / 600.0f, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(ortho);
    // With the test off nothing writes depth; the mask stays on, as the next
    // frame's glClear of the depth buffer obeys it.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    pglBindBuffer(GL_ARRAY_BUFFER, fontBuffer_);
    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(GlyphVertex), reinterpret_cast<void*>(0));
    glTexCoordPointer(2, GL_FLOAT, sizeof(GlyphVertex), reinterpret_cast<void*>(8));
    char rate[16];
    std::snprintf(rate, sizeof rate, "%.4g", frameSeconds > 0 ? 1.0 / frameSeconds : 0.0);
    DrawText(rate);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

    SDL_GL_SwapWindow(window_);
}
