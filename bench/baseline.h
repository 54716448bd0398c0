// The raw-OpenGL baseline of the benchmark: the same 64 spinning cubes with
// the same fog, texture and text states, drawn with plain fixed-function GL
// straight into its own window and swapped. No Direct3D layer, no FBO.
#pragma once

struct SDL_Window;
typedef void* SDL_GLContext;

// Waits until the current context has finished drawing (glFinish).
void FinishGl();

// The baseline's window: of the program's kind (a window at x, y, or full
// screen at its size) with a depth buffer of depthBits, and at 16 colour bits
// 5-6-5 colour where the display has such a visual.
struct BaselineWindow {
    int width = 800, height = 600;
    int x = 0, y = 0;
    bool fullscreen = false;
    int depthBits = 16;
    int colorBits = 32;
};

class Baseline {
public:
    Baseline() = default;
    ~Baseline();
    Baseline(const Baseline&) = delete;
    Baseline& operator=(const Baseline&) = delete;

    // Opens the window with its own context (left current) and loads
    // data/textura.JPG and data/font.bmp from the working directory.
    bool Create(const BaselineWindow& kind, const char** error);
    void MakeCurrent();
    SDL_Window* Window() const { return window_; }
    // One frame: clear, 64 cubes in fog, the frame-rate text, swap.
    void Frame(float frameSeconds);
    const char* Renderer() const { return renderer_; }
    int DepthBits() const { return depthBits_; }  // of the window's framebuffer

private:
    void DrawText(const char* text);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    unsigned cubeBuffer_ = 0, fontBuffer_ = 0;
    unsigned cubeTexture_ = 0, fontTexture_ = 0;
    int width_ = 0, height_ = 0;
    float spin_ = 0;
    const char* renderer_ = "";
    int depthBits_ = 0;
};
