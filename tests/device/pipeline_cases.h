// The pipelines the device and frame tests run on, as a test parameter: the
// fixed-function one and the shader one on a compatibility context, and the
// shader one on a 3.3 core context (as a driver without the compatibility
// profile gives), which the device takes without being asked. Also what a
// test reads of a device beyond the interface: its pipeline and back buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8_private.h"

namespace gltest {

struct PipelineCase {
    const char* name;      // the test name's suffix
    const char* pipeline;  // KORVALEN_PIPELINE
    const char* profile;   // KORVALEN_GL_PROFILE ("" for the default)
    const char* expected;  // the pipeline the device must run
};

// The core case asks for ffp: a context without the fixed function runs the
// shader pipeline whatever is asked.
inline const PipelineCase kPipelineCases[] = {
    {"ffp", "ffp", "", "ffp"},
    {"glsl", "glsl", "", "glsl"},
    {"core", "ffp", "core", "glsl"},
};
// The two pipelines of a compatibility context. On X11 a core context is
// made from SDL's attributes, whose first matching config has the deepest
// depth buffer, not the window's exact visual: its direct path is copied,
// so the X display tests, which check the paths, take these two.
inline const auto kCompatibilityCases = ::testing::ValuesIn(kPipelineCases, kPipelineCases + 2);

// The test's own line names the case, not the record's bytes.
inline void PrintTo(const PipelineCase& c, std::ostream* os) { *os << c.name; }

inline std::string PipelineCaseName(const ::testing::TestParamInfo<PipelineCase>& info) { return info.param.name; }

// Devices created from now on take this pipeline (and context profile).
inline void UsePipeline(const PipelineCase& c) {
    setenv("KORVALEN_PIPELINE", c.pipeline, 1);
    setenv("KORVALEN_GL_PROFILE", c.profile, 1);
}

inline const char* PipelineOf(IDirect3DDevice8* device) { return static_cast<D3d8Device*>(device)->Pipeline()->name; }

// The back buffer as it is now (the draws waiting in a run sent first), rows
// top-down, ARGB words, read with GL calls of the test's own: the viewport
// is the back buffer's size, and a multisampled one is resolved first.
inline bool ReadBackBuffer(IDirect3DDevice8* device, std::vector<DWORD>* pixels, int* width, int* height) {
    if (!static_cast<D3d8Device*>(device)->MakeCurrent()) return false;
    GLint viewport[4] = {0, 0, 0, 0}, framebuffer = 0, samples = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_SAMPLES, &samples);
    *width = viewport[2];
    *height = viewport[3];
    GLuint resolveColor = 0, resolveFbo = 0;
    bool ok = true;
    if (samples > 0)
        ok = GlCreateRenderbuffer(GL_RGBA8, 0, *width, *height, &resolveColor) &&
             GlCreateFramebuffer(resolveColor, 0, 0, &resolveFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)framebuffer);
    if (!framebuffer) glReadBuffer(GL_BACK);
    if (samples > 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, *width, *height, 0, 0, *width, *height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    }
    pixels->assign((size_t)*width * *height, 0);
    if (ok) GlReadRows(*width, *height, reinterpret_cast<BYTE*>(pixels->data()), (UINT)*width * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
    glDeleteFramebuffers(1, &resolveFbo);
    glDeleteRenderbuffers(1, &resolveColor);
    return ok && *width > 0 && *height > 0;
}

}  // namespace gltest
