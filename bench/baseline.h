// The raw-OpenGL baseline of the benchmark: the same 64 spinning cubes with
// the same fog, texture and text states, drawn with plain fixed-function GL
// straight into its own window and swapped. No Direct3D layer, no FBO.
#pragma once

struct SDL_Window;
typedef void* SDL_GLContext;

// Waits until the current context has finished drawing (glFinish).
void FinishGl();

class Baseline {
public:
    Baseline() = default;
    ~Baseline();
    Baseline(const Baseline&) = delete;
    Baseline& operator=(const Baseline&) = delete;

    // Opens a width x height window with its own context (left current) and
    // loads data/textura.JPG and data/font.bmp from the working directory.
    bool Create(int width, int height, const char** error);
    void MakeCurrent();
    // One frame: clear, 64 cubes in fog, the frame-rate text, swap.
    void Frame(float frameSeconds);
    const char* Renderer() const { return renderer_; }

private:
    void DrawText(const char* text);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    unsigned cubeBuffer_ = 0, fontBuffer_ = 0;
    unsigned cubeTexture_ = 0, fontTexture_ = 0;
    int width_ = 0, height_ = 0;
    float spin_ = 0;
    const char* renderer_ = "";
};
