// The fixed-function pipeline the program uses, as one GLSL ES 3.00 program:
// per-vertex directional lighting with material and ambient (Gouraud, as
// Direct3D lights), two texture stages (SELECTARG1, SELECTARG2, MODULATE,
// DISABLE over DIFFUSE, CURRENT and TEXTURE), and table fog per pixel on the
// eye-space depth with the EXP, EXP2 and LINEAR equations.
#include "platform/trace.h"
#include "platform/win32/web/web_backend.h"
#include "platform/d3d8/webgl/webgl_private.h"

namespace {

// Direct3D stores a D3DCOLOR as B, G, R, A bytes, so the zyxw swizzle restores RGBA: 0x80FF4020
// lies in memory as 20 40 FF 80 and is read back as FF 40 20 80. With lighting on, the sum is
// clamped once at the end, so ambient 0.3 plus lights worth 0.9 gives 1.0, and alpha comes
// straight from the diffuse source. The eye depth is an absolute value, so fog works whichever
// sign the view gives z.
const char kVertexShader[] = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;  // D3DCOLOR bytes: B, G, R, A
layout(location = 3) in vec4 aTexCoord0;
layout(location = 4) in vec4 aTexCoord1;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uLighting;
uniform bool uHasDiffuse;
uniform vec4 uAmbientTerm;      // emissive + material ambient * (ambient + lights' ambient)
uniform vec4 uMaterialDiffuse;
uniform int uLightCount;
uniform vec3 uLightDirection[8];  // eye space, toward the light, unit length
uniform vec4 uLightDiffuse[8];
out vec4 vDiffuse;
out vec2 vTexCoord0;
out vec2 vTexCoord1;
out float vEyeDepth;
void main() {
    vec4 eye = uWorldView * vec4(aPosition, 1.0);
    gl_Position = uProjection * eye;
    gl_PointSize = 1.0;
    vEyeDepth = abs(eye.z);
    vec4 vertexColor = uHasDiffuse ? aDiffuse.zyxw : vec4(1.0);
    if (uLighting) {
        // The vertex colour is the diffuse material where the vertex has one.
        vec4 diffuse = uHasDiffuse ? vertexColor : uMaterialDiffuse;
        vec3 normal = uNormalMatrix * aNormal;
        vec3 color = uAmbientTerm.rgb;
        for (int i = 0; i < 8; ++i) {
            if (i >= uLightCount) break;
            color += uLightDiffuse[i].rgb * diffuse.rgb * max(dot(normal, uLightDirection[i]), 0.0);
        }
        vDiffuse = clamp(vec4(color, diffuse.a), 0.0, 1.0);
    } else {
        vDiffuse = vertexColor;
    }
    vTexCoord0 = aTexCoord0.xy;
    vTexCoord1 = aTexCoord1.xy;
}
)";

// A colour operation of DISABLE ends the cascade: Stage returns false, current stays as it was,
// and a disabled stage 0 leaves the plain diffuse colour. A disabled alpha operation merely keeps
// the alpha that came in. Fog is mixed in after the stages and leaves alpha alone. For LINEAR with
// start 10 and end 50, a depth of 20 gives f = (50 - 20) / 40 = 0.75, so three quarters of the
// pixel's own colour remain.
const char kFragmentShader[] = R"(#version 300 es
precision highp float;
in vec4 vDiffuse;
in vec2 vTexCoord0;
in vec2 vTexCoord1;
in float vEyeDepth;
uniform ivec3 uStageColor[2];  // operation, argument 1, argument 2
uniform ivec3 uStageAlpha[2];
uniform sampler2D uSampler0;
uniform sampler2D uSampler1;
uniform int uFogMode;          // 0 none, 1 EXP, 2 EXP2, 3 LINEAR
uniform vec3 uFogParameters;   // density, start, end
uniform vec3 uFogColor;
out vec4 fragColor;

const int kDisable = 1;
const int kSelectArg1 = 2;
const int kSelectArg2 = 3;
const int kModulate = 4;

vec4 Argument(int argument, vec4 current, vec4 texel) {
    int source = argument & 15;
    if (source == 2) return texel;     // D3DTA_TEXTURE
    if (source == 1) return current;   // D3DTA_CURRENT: the diffuse colour on stage 0
    return vDiffuse;                   // D3DTA_DIFFUSE
}

vec4 Operation(int operation, vec4 a, vec4 b) {
    if (operation == kSelectArg1) return a;
    if (operation == kSelectArg2) return b;
    return a * b;  // kModulate
}

bool Stage(int stage, vec4 texel, inout vec4 current) {
    ivec3 color = uStageColor[stage];
    if (color.x == kDisable) return false;
    vec3 rgb = Operation(color.x, Argument(color.y, current, texel), Argument(color.z, current, texel)).rgb;
    ivec3 alpha = uStageAlpha[stage];
    float a = current.a;
    if (alpha.x != kDisable) a = Operation(alpha.x, Argument(alpha.y, current, texel), Argument(alpha.z, current, texel)).a;
    current = vec4(rgb, a);
    return true;
}

void main() {
    vec4 current = vDiffuse;
    if (Stage(0, texture(uSampler0, vTexCoord0), current)) Stage(1, texture(uSampler1, vTexCoord1), current);
    if (uFogMode != 0) {
        float d = vEyeDepth;
        float f;
        if (uFogMode == 1) {
            f = exp(-uFogParameters.x * d);
        } else if (uFogMode == 2) {
            float x = uFogParameters.x * d;
            f = exp(-x * x);
        } else {
            f = (uFogParameters.z - d) / (uFogParameters.z - uFogParameters.y);
        }
        current.rgb = mix(uFogColor, current.rgb, clamp(f, 0.0, 1.0));
    }
    fragColor = current;
}
)";

// Returns 0 when compilation fails. GL does not use 0 as a shader name, so Build can test the
// result like a flag, and a failed shader is already deleted here.
GLuint Compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The empty string keeps the trace printable if GL writes no log; a longer log is cut to
        // fit the array.
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Trace(kTraceWebgl, "shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Needs a current GL context. Both shaders are compiled before either result is tested, so errors
// in both show up in one run. On success the program is left in use; on failure the member program
// is 0.
bool WglProgram::Build() {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    // Cleared before the check, so a failed compile leaves 0 and a later Destroy does nothing.
    program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
    }
    // GL keeps an attached shader alive until its program is deleted, so dropping the names here
    // does not harm the linked program. It also frees the one shader that compiled when the other
    // did not.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program) return false;
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Trace(kTraceWebgl, "shader program does not link: %s", log);
        // Destroy also resets the name to 0, so the failed program cannot be mistaken for a usable
        // one.
        Destroy();
        return false;
    }
    // Locations belong to this one link, so a rebuilt program needs them looked up again. A
    // uniform the GLSL compiler removed gives -1, which glUniform calls ignore.
    worldView = glGetUniformLocation(program, "uWorldView");
    projection = glGetUniformLocation(program, "uProjection");
    normalMatrix = glGetUniformLocation(program, "uNormalMatrix");
    lighting = glGetUniformLocation(program, "uLighting");
    hasDiffuse = glGetUniformLocation(program, "uHasDiffuse");
    ambientTerm = glGetUniformLocation(program, "uAmbientTerm");
    materialDiffuse = glGetUniformLocation(program, "uMaterialDiffuse");
    lightCount = glGetUniformLocation(program, "uLightCount");
    // An array's bare name gives the location of element 0, from which one glUniform call with a
    // count can fill several lights.
    lightDirection = glGetUniformLocation(program, "uLightDirection");
    lightDiffuse = glGetUniformLocation(program, "uLightDiffuse");
    // Each stage has its own location, so one stage's operation and arguments can be set without
    // the other's.
    stageColor[0] = glGetUniformLocation(program, "uStageColor[0]");
    stageColor[1] = glGetUniformLocation(program, "uStageColor[1]");
    stageAlpha[0] = glGetUniformLocation(program, "uStageAlpha[0]");
    stageAlpha[1] = glGetUniformLocation(program, "uStageAlpha[1]");
    sampler[0] = glGetUniformLocation(program, "uSampler0");
    sampler[1] = glGetUniformLocation(program, "uSampler1");
    fogMode = glGetUniformLocation(program, "uFogMode");
    fogParameters = glGetUniformLocation(program, "uFogParameters");
    fogColor = glGetUniformLocation(program, "uFogColor");
    // glUniform1i writes to the program in use, so this must come before the sampler assignments.
    // Those fix stage 0 to texture unit 0 and stage 1 to unit 1, and the values last as long as
    // the program does.
    glUseProgram(program);
    glUniform1i(sampler[0], 0);
    glUniform1i(sampler[1], 1);
    return true;
}

// Clearing the name makes a second call harmless, but the uniform locations keep their old values
// and mean nothing until the next Build.
void WglProgram::Destroy() {
    if (program) glDeleteProgram(program);
    program = 0;
}
