// The shader pipeline: the fixed function the program uses as GLSL programs
// (GLSL 3.30 on desktop OpenGL, GLSL ES 3.00 in WebGL 2), each generated for
// the state it draws with and kept by that state's key: per-vertex lighting by
// up to eight directional, point and spot lights with material, ambient and
// specular (Gouraud or flat, as Direct3D lights), two texture stages
// (SELECTARG1, SELECTARG2, MODULATE, DISABLE over DIFFUSE, CURRENT and
// TEXTURE), and table fog per pixel on the eye-space depth with the EXP, EXP2
// and LINEAR equations. A specialised program holds only the code its state
// runs, which software renderers execute much faster than a program branching
// on uniforms; the generic program, every choice a uniform, stands in where a
// specialised one cannot be had. Uniforms go to GL only when their values
// change. A generic program that does not compile or link fails the device.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/d3d8/d3d8_private.h"

namespace {

#ifdef KORVALEN_GLES
const char kVersion[] = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
const char kVersion[] = "#version 330\n";
#endif

constexpr GLuint kShaderStages = 2;  // stages the programs evaluate; the cascade ends there
constexpr GLsizei kMostLights = D3d8Device::kMaxLights;

// ---------------------------------------------------------------------------
// The uniforms, one table: X(name, type, elements). A program holds those its
// code reads; the values last sent are kept per program.

enum UniformType { kInt, kIvec3, kVec2, kVec3, kVec4, kMat3, kMat3x4, kMat4 };
constexpr int kTypeWords[] = {1, 3, 2, 3, 4, 9, 12, 16};

// The world-view matrix goes as its first three rows and its last (the
// place): objects that differ only in where they stand, such as a block of
// cubes turned alike or a line of glyphs, send one vector each.
#define KORVALEN_GLSL_UNIFORMS(X)           \
    X(WorldViewLinear, kMat3x4, 1)          \
    X(WorldViewOffset, kVec4, 1)            \
    X(Projection, kMat4, 1)                 \
    X(NormalMatrix, kMat3, 1)               \
    X(AmbientTerm, kVec3, 1)                \
    X(MaterialDiffuse, kVec4, 1)            \
    X(MaterialAmbient, kVec3, 1)            \
    X(MaterialSpecular, kVec4, 1)           \
    X(LightPosition, kVec4, kMostLights)    \
    X(LightDiffuse, kVec4, kMostLights)     \
    X(LightAmbient, kVec4, kMostLights)     \
    X(LightSpecular, kVec4, kMostLights)    \
    X(LightAttenuation, kVec3, kMostLights) \
    X(SpotDirection, kVec3, kMostLights)    \
    X(Spot, kVec2, kMostLights)             \
    X(FogParameters, kVec3, 1)              \
    X(FogColor, kVec3, 1)                   \
    /* The generic program's choices. */    \
    X(Lighting, kInt, 1)                    \
    X(HasDiffuse, kInt, 1)                  \
    X(Flat, kInt, 1)                        \
    X(LightCount, kInt, 1)                  \
    X(StageColor, kIvec3, kShaderStages)    \
    X(StageAlpha, kIvec3, kShaderStages)    \
    X(FogMode, kInt, 1)

enum Uniform {
#define KORVALEN_GLSL_UNIFORM_ENUM(name, type, elements) k##name,
    KORVALEN_GLSL_UNIFORMS(KORVALEN_GLSL_UNIFORM_ENUM)
#undef KORVALEN_GLSL_UNIFORM_ENUM
        kUniformCount
};

struct UniformInfo {
    const char* name;
    UniformType type;
    int elements;
};
const UniformInfo kUniforms[] = {
#define KORVALEN_GLSL_UNIFORM_INFO(name, type, elements) {"u" #name, type, elements},
    KORVALEN_GLSL_UNIFORMS(KORVALEN_GLSL_UNIFORM_INFO)
#undef KORVALEN_GLSL_UNIFORM_INFO
};
static_assert(sizeof kUniforms / sizeof kUniforms[0] == kUniformCount, "a row per uniform");
static_assert(kUniformCount <= 32, "a bit per uniform in GlslProgram::sent");

// Where a uniform's value starts among a program's kept words.
struct UniformOffsets {
    int offset[kUniformCount];
    int words;
};
constexpr UniformOffsets LayOutUniforms() {
    UniformOffsets o = {};
    const int words[] = {
#define KORVALEN_GLSL_UNIFORM_WORDS(name, type, elements) kTypeWords[type] * (int)(elements),
        KORVALEN_GLSL_UNIFORMS(KORVALEN_GLSL_UNIFORM_WORDS)
#undef KORVALEN_GLSL_UNIFORM_WORDS
    };
    for (int u = 0; u < kUniformCount; ++u) {
        o.offset[u] = o.words;
        o.words += words[u];
    }
    return o;
}
constexpr UniformOffsets kLayout = LayOutUniforms();

// ---------------------------------------------------------------------------
// What a program is specialised on, as the device's state has it. Fields that
// cannot change the picture are cleared (a disabled stage's arguments, the
// lights when lighting is off), so states that draw alike share a program.

struct StageKey {
    uint8_t colorOp, colorArg1, colorArg2;  // D3DTOP_*, D3DTA_* as the device reads them
    uint8_t alphaOp, alphaArg1, alphaArg2;
};

struct ProgramKey {
    uint8_t fog;  // D3DFOG_NONE (also fog off), EXP, EXP2, LINEAR
    bool lighting;
    uint8_t lights;   // enabled lights
    bool positional;  // some of them point or spot lights
    bool specular;
    bool diffuse;  // the vertices carry a colour
    bool flat;
    StageKey stages[kShaderStages];
};

// The key as one word: 2 + 1 + 4 + 1 + 1 + 1 + 1 bits and 14 per stage.
uint64_t PackKey(const ProgramKey& k) {
    uint64_t word = k.fog | (uint64_t)k.lighting << 2 | (uint64_t)k.lights << 3 | (uint64_t)k.positional << 7 |
                    (uint64_t)k.specular << 8 | (uint64_t)k.diffuse << 9 | (uint64_t)k.flat << 10;
    int shift = 11;
    for (const StageKey& s : k.stages) {
        const uint64_t stage = s.colorOp | s.colorArg1 << 3 | s.colorArg2 << 5 | s.alphaOp << 7 | s.alphaArg1 << 10 |
                               (uint64_t)s.alphaArg2 << 12;
        word |= stage << shift;
        shift += 14;
    }
    return word;
}
const uint64_t kGenericKey = ~uint64_t(0);  // no specialised program has it

StageKey StageOf(const DWORD* s) {
    StageKey k = {};
    k.colorOp = (uint8_t)D3d8StageOperation(s[D3DTSS_COLOROP]);
    if (k.colorOp == D3DTOP_DISABLE) return k;
    // An argument the operation does not read is left out.
    if (k.colorOp != D3DTOP_SELECTARG2) k.colorArg1 = (uint8_t)D3d8StageArgument(s[D3DTSS_COLORARG1]);
    if (k.colorOp != D3DTOP_SELECTARG1) k.colorArg2 = (uint8_t)D3d8StageArgument(s[D3DTSS_COLORARG2]);
    k.alphaOp = (uint8_t)D3d8StageOperation(s[D3DTSS_ALPHAOP]);
    if (k.alphaOp == D3DTOP_DISABLE) return k;
    if (k.alphaOp != D3DTOP_SELECTARG2) k.alphaArg1 = (uint8_t)D3d8StageArgument(s[D3DTSS_ALPHAARG1]);
    if (k.alphaOp != D3DTOP_SELECTARG1) k.alphaArg2 = (uint8_t)D3d8StageArgument(s[D3DTSS_ALPHAARG2]);
    return k;
}

bool Enabled(const StageKey& s) { return s.colorOp != D3DTOP_DISABLE; }

// Unlit vertices without a colour are opaque white: a constant, not a varying.
bool VaryingColor(const ProgramKey& k, bool generic) { return generic || k.lighting || k.diffuse; }

bool ReadsTexture(const StageKey& s) {
    return Enabled(s) && (s.colorArg1 == D3DTA_TEXTURE || s.colorArg2 == D3DTA_TEXTURE ||
                          s.alphaArg1 == D3DTA_TEXTURE || s.alphaArg2 == D3DTA_TEXTURE);
}

// ---------------------------------------------------------------------------
// The programs' sources, written from a key: each choice either fixed in the
// code or, in the generic program, read from a uniform. One text for each
// piece of arithmetic serves both.

// The fog factor f of the eye-space depth d, per equation (D3DFOG_EXP, EXP2, LINEAR).
const char* const kFogFactor[] = {
    nullptr,
    "exp(-uFogParameters.x * d)",
    "exp(-(uFogParameters.x * d) * (uFogParameters.x * d))",
    "(uFogParameters.z - d) / (uFogParameters.z - uFogParameters.y)",
};

// A light's contribution, with toLight, lambert, diffuse and normal at hand.
const char kLightTerm[] =
    "uLightAmbient[i].rgb * uMaterialAmbient + uLightDiffuse[i].rgb * diffuse.rgb * max(lambert, 0.0)";
// A point or spot light's attenuation and cone, turning toLight into a unit vector.
const char kPositional[] =
    "        if (uLightPosition[i].w != 0.0) {\n"
    "            toLight -= eye.xyz;\n"
    "            float d = length(toLight);\n"
    "            toLight = d > 0.0 ? toLight / d : vec3(0.0, 0.0, 1.0);\n"
    "            vec3 a = uLightAttenuation[i];\n"
    "            attenuation = 1.0 / (a.x + a.y * d + a.z * d * d);\n"
    "            if (uSpot[i].x >= -1.0) {\n"
    "                float cosine = dot(-toLight, uSpotDirection[i]);\n"
    "                attenuation *= cosine >= uSpot[i].x ? pow(max(cosine, 0.0), uSpot[i].y) : 0.0;\n"
    "            }\n"
    "        }\n";

void Add(std::string* s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Add(std::string* s, const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    *s += line;
}

std::string VertexSource(const ProgramKey& k, bool generic) {
    const bool lighting = generic || k.lighting;
    const bool specular = generic || k.specular;
    const bool positional = generic || k.positional;
    const int lights = generic ? kMostLights : k.lights;
    std::string s;
    s += "layout(location = 0) in vec3 aPosition;\n";
    if (lighting) s += "layout(location = 1) in vec3 aNormal;\n";
    if (generic || k.diffuse) s += "layout(location = 2) in vec4 aDiffuse;  // D3DCOLOR bytes: B, G, R, A\n";
    for (GLuint u = 0; u < kShaderStages; ++u)
        if (generic || ReadsTexture(k.stages[u])) Add(&s, "layout(location = %u) in vec4 aTexCoord%u;\n", 3 + u, u);
    s += "uniform mat3x4 uWorldViewLinear;\nuniform vec4 uWorldViewOffset;\nuniform mat4 uProjection;\n";
    if (generic) s += "uniform bool uLighting;\nuniform bool uHasDiffuse;\nuniform int uLightCount;\n";
    if (lighting) {
        s += "uniform mat3 uNormalMatrix;\n";
        s += "uniform vec3 uAmbientTerm;  // emissive + material ambient * D3DRS_AMBIENT\n";
        if (generic || !k.diffuse) s += "uniform vec4 uMaterialDiffuse;\n";
        s += "uniform vec3 uMaterialAmbient;\n";
        if (specular) s += "uniform vec4 uMaterialSpecular;  // colour, power\n";
    }
    if (lighting && lights > 0) {
        Add(&s, "uniform vec4 uLightPosition[%d];  // view space; w = 0: the direction toward a light\n", lights);
        Add(&s, "uniform vec4 uLightDiffuse[%d];\nuniform vec4 uLightAmbient[%d];\n", lights, lights);
        if (specular) Add(&s, "uniform vec4 uLightSpecular[%d];\n", lights);
        if (positional) {
            Add(&s, "uniform vec3 uLightAttenuation[%d];  // constant, linear, quadratic\n", lights);
            Add(&s, "uniform vec3 uSpotDirection[%d];  // view space, unit length\n", lights);
            Add(&s, "uniform vec2 uSpot[%d];  // cosine of the cutoff (below -1: no cone), exponent\n", lights);
        }
    }
    // Flat shading takes the provoking vertex's colour: the generic program
    // passes both kinds and chooses per fragment.
    const char* qualifier = !generic && k.flat ? "flat " : "";
    const bool varyingColor = VaryingColor(k, generic);
    if (varyingColor) Add(&s, "%sout vec4 vDiffuse;\n", qualifier);
    if (specular) Add(&s, "%sout vec3 vSpecular;\n", qualifier);
    if (generic) s += "flat out vec4 vFlatDiffuse;\nflat out vec3 vFlatSpecular;\n";
    for (GLuint u = 0; u < kShaderStages; ++u)
        if (generic || ReadsTexture(k.stages[u])) Add(&s, "out vec2 vTexCoord%u;\n", u);
    if (generic || k.fog) s += "out float vEyeDepth;\n";

    s += "void main() {\n";
    s += "    vec4 eye = uWorldViewLinear * aPosition + uWorldViewOffset;\n";
    s += "    gl_Position = uProjection * eye;\n";
    s += "    gl_PointSize = 1.0;\n";
    if (generic || k.fog) s += "    vEyeDepth = abs(eye.z);\n";
    if (varyingColor)
        Add(&s, "    vec4 color = %s;\n",
            generic     ? "uHasDiffuse ? aDiffuse.zyxw : vec4(1.0)"
            : k.diffuse ? "aDiffuse.zyxw"
                        : "vec4(1.0)");
    if (specular) s += "    vec3 specular = vec3(0.0);\n";
    if (lighting) {
        if (generic) s += "    if (uLighting) {\n";
        // The vertex colour is the diffuse material where the vertex has one.
        Add(&s, "    vec4 diffuse = %s;\n",
            generic     ? "uHasDiffuse ? color : uMaterialDiffuse"
            : k.diffuse ? "color"
                        : "uMaterialDiffuse");
        s += "    vec3 normal = uNormalMatrix * aNormal;\n";
        if (specular) s += "    vec3 toViewer = normalize(-eye.xyz);  // D3DRS_LOCALVIEWER TRUE\n";
        s += "    vec3 sum = uAmbientTerm;\n";
        if (lights > 0) {
            Add(&s, "    for (int i = 0; i < %d; ++i) {\n", lights);
            if (generic) s += "        if (i >= uLightCount) break;\n";
            s += "        vec3 toLight = uLightPosition[i].xyz;\n";
            if (positional) {
                s += "        float attenuation = 1.0;\n";
                s += kPositional;
            }
            s += "        float lambert = dot(normal, toLight);\n";
            Add(&s, "        vec3 lit = %s;\n", kLightTerm);
            Add(&s, "        sum += %slit;\n", positional ? "attenuation * " : "");
            if (specular) {
                s += "        if (lambert > 0.0) {\n";
                s += "            float highlight = max(dot(normal, normalize(toLight + toViewer)), 0.0);\n";
                s += "            float power = uMaterialSpecular.w > 0.0 ? pow(highlight, uMaterialSpecular.w) : "
                     "1.0;\n";
                Add(&s, "            specular += %spower * uLightSpecular[i].rgb;\n",
                    positional ? "attenuation * " : "");
                s += "        }\n";
            }
            s += "    }\n";
        }
        s += "    color = clamp(vec4(sum, diffuse.a), 0.0, 1.0);\n";
        if (specular) s += "    specular = clamp(specular * uMaterialSpecular.rgb, 0.0, 1.0);\n";
        if (generic) s += "    }\n";
    }
    if (varyingColor) s += "    vDiffuse = color;\n";
    if (specular) s += "    vSpecular = specular;\n";
    if (generic) s += "    vFlatDiffuse = color;\n    vFlatSpecular = specular;\n";
    for (GLuint u = 0; u < kShaderStages; ++u)
        if (generic || ReadsTexture(k.stages[u])) Add(&s, "    vTexCoord%u = aTexCoord%u.xy;\n", u, u);
    s += "}\n";
    return s;
}

// The generic program's stage cascade, each operation and argument a uniform.
const char kGenericStages[] = R"(
uniform bool uFlat;            // D3DSHADE_FLAT: a triangle's provoking vertex colours it
uniform ivec3 uStageColor[2];  // operation, argument 1, argument 2
uniform ivec3 uStageAlpha[2];
uniform int uFogMode;          // 0 none, 1 EXP, 2 EXP2, 3 LINEAR
vec4 diffuse;
vec4 Argument(int source, vec4 current, vec4 texel) {
    if (source == 2) return texel;    // D3DTA_TEXTURE
    if (source == 1) return current;  // D3DTA_CURRENT: the diffuse colour on stage 0
    return diffuse;                   // D3DTA_DIFFUSE
}
vec4 Operation(int operation, vec4 a, vec4 b) {
    if (operation == 2) return a;  // D3DTOP_SELECTARG1
    if (operation == 3) return b;  // D3DTOP_SELECTARG2
    return a * b;                  // D3DTOP_MODULATE
}
bool Stage(int stage, vec4 texel, inout vec4 current) {
    ivec3 color = uStageColor[stage];
    if (color.x == 1) return false;  // D3DTOP_DISABLE ends the cascade
    vec3 rgb = Operation(color.x, Argument(color.y, current, texel), Argument(color.z, current, texel)).rgb;
    ivec3 alpha = uStageAlpha[stage];
    float a = current.a;
    if (alpha.x != 1) a = Operation(alpha.x, Argument(alpha.y, current, texel), Argument(alpha.z, current, texel)).a;
    current = vec4(rgb, a);
    return true;
}
)";

// A fixed stage argument by name; CURRENT is the diffuse colour on stage 0,
// where current starts as it.
const char* ArgumentName(int argument, GLuint stage) {
    if (argument == D3DTA_TEXTURE) return stage == 0 ? "texel0" : "texel1";
    return argument == D3DTA_DIFFUSE ? "diffuse" : "current";
}

// A fixed operation on two arguments' channels (".rgb" or ".a").
std::string OperationText(int operation, int argument1, int argument2, GLuint stage, const char* channels) {
    const std::string a = std::string(ArgumentName(argument1, stage)) + channels;
    const std::string b = std::string(ArgumentName(argument2, stage)) + channels;
    if (operation == D3DTOP_SELECTARG1) return a;
    if (operation == D3DTOP_SELECTARG2) return b;
    return a + " * " + b;
}

std::string FragmentSource(const ProgramKey& k, bool generic) {
    const bool specular = generic || k.specular;
    std::string s;
    const char* qualifier = !generic && k.flat ? "flat " : "";
    const bool varyingColor = VaryingColor(k, generic);
    if (varyingColor) Add(&s, "%sin vec4 vDiffuse;\n", qualifier);
    if (specular) Add(&s, "%sin vec3 vSpecular;\n", qualifier);
    if (generic) s += "flat in vec4 vFlatDiffuse;\nflat in vec3 vFlatSpecular;\n";
    for (GLuint u = 0; u < kShaderStages; ++u) {
        if (!generic && !ReadsTexture(k.stages[u])) continue;
        Add(&s, "in vec2 vTexCoord%u;\nuniform sampler2D uSampler%u;\n", u, u);
    }
    if (generic || k.fog)
        s += "in float vEyeDepth;\nuniform vec3 uFogParameters;  // density, start, end\nuniform vec3 uFogColor;\n";
    s += "out vec4 fragColor;\n";
    if (generic) s += kGenericStages;

    s += "void main() {\n";
    if (generic) {
        s += "    diffuse = uFlat ? vFlatDiffuse : vDiffuse;\n";
        s += "    vec4 current = diffuse;\n";
        s += "    if (Stage(0, texture(uSampler0, vTexCoord0), current)) Stage(1, texture(uSampler1, vTexCoord1), "
             "current);\n";
    } else {
        Add(&s, "    vec4 diffuse = %s;\n    vec4 current = diffuse;\n", varyingColor ? "vDiffuse" : "vec4(1.0)");
        for (GLuint u = 0; u < kShaderStages && Enabled(k.stages[u]); ++u) {
            const StageKey& st = k.stages[u];
            if (ReadsTexture(st)) Add(&s, "    vec4 texel%u = texture(uSampler%u, vTexCoord%u);\n", u, u, u);
            const std::string rgb = OperationText(st.colorOp, st.colorArg1, st.colorArg2, u, ".rgb");
            const std::string alpha = st.alphaOp == D3DTOP_DISABLE
                                          ? std::string("current.a")
                                          : OperationText(st.alphaOp, st.alphaArg1, st.alphaArg2, u, ".a");
            Add(&s, "    current = vec4(%s, %s);\n", rgb.c_str(), alpha.c_str());
        }
    }
    // The specular colour comes after the stages, as with GL's separate specular.
    if (generic)
        s += "    current.rgb = min(current.rgb + (uFlat ? vFlatSpecular : vSpecular), 1.0);\n";
    else if (specular)
        s += "    current.rgb = min(current.rgb + vSpecular, 1.0);\n";
    if (generic) {
        s += "    if (uFogMode != 0) {\n        float d = vEyeDepth;\n        float f;\n";
        Add(&s, "        if (uFogMode == 1) f = %s;\n        else if (uFogMode == 2) f = %s;\n        else f = %s;\n",
            kFogFactor[1], kFogFactor[2], kFogFactor[3]);
        s += "        current.rgb = mix(uFogColor, current.rgb, clamp(f, 0.0, 1.0));\n    }\n";
    } else if (k.fog) {
        Add(&s, "    float d = vEyeDepth;\n    float f = %s;\n", kFogFactor[k.fog]);
        s += "    current.rgb = mix(uFogColor, current.rgb, clamp(f, 0.0, 1.0));\n";
    }
    s += "    fragColor = current;\n}\n";
    return s;
}

GLuint Compile(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* sources[2] = {kVersion, source.c_str()};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Trace(kTraceD3d8, "glsl: the %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
              log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A Direct3D row vector times the view's upper 3 x 3 (w = 0) or the whole
// view (w = 1).
void ToView(const D3DMATRIX& v, const D3DVECTOR& p, float w, float out[3]) {
    out[0] = p.x * v._11 + p.y * v._21 + p.z * v._31 + w * v._41;
    out[1] = p.x * v._12 + p.y * v._22 + p.z * v._32 + w * v._42;
    out[2] = p.x * v._13 + p.y * v._23 + p.z * v._33 + w * v._43;
}

void Normalize(float v[3], float scale) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int i = 0; i < 3; ++i) v[i] *= scale / length;
}

}  // namespace

// A linked program, its uniforms' locations (-1: not in its code) and the
// values GL has been given for them.
struct GlslProgram {
    uint64_t key;
    GLuint program;
    GLint location[kUniformCount];
    uint32_t sent;  // a bit per uniform: values[] holds what GL has
    uint32_t values[kLayout.words];
};

// The pipeline's state beside the device's: the programs made so far, the
// one in use, and the vertex array object every program draws from.
struct D3d8GlslState {
    static constexpr int kMostPrograms = 32;  // far more states than the program ever draws with
    GLuint vertexArray;
    GlslProgram generic;
    GlslProgram programs[kMostPrograms];
    int programCount;
    GlslProgram* current;
    uint64_t currentKey;
};

namespace {

bool Link(const ProgramKey& key, bool generic, GlslProgram* p) {
    std::memset(p, 0, sizeof *p);
    p->key = generic ? kGenericKey : PackKey(key);
    const GLuint vertex = Compile(GL_VERTEX_SHADER, VertexSource(key, generic));
    const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, FragmentSource(key, generic)) : 0;
    if (vertex && fragment) {
        p->program = glCreateProgram();
        glAttachShader(p->program, vertex);
        glAttachShader(p->program, fragment);
        glLinkProgram(p->program);
    }
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!p->program) return false;
    GLint ok = GL_FALSE;
    glGetProgramiv(p->program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetProgramInfoLog(p->program, sizeof log, nullptr, log);
        Trace(kTraceD3d8, "glsl: the %s program does not link: %s", generic ? "generic" : "specialised", log);
        glDeleteProgram(p->program);
        p->program = 0;
        return false;
    }
    for (int u = 0; u < kUniformCount; ++u) p->location[u] = glGetUniformLocation(p->program, kUniforms[u].name);
    glUseProgram(p->program);
    for (GLuint u = 0; u < kShaderStages; ++u) {
        char name[16];
        std::snprintf(name, sizeof name, "uSampler%u", u);
        const GLint sampler = glGetUniformLocation(p->program, name);
        if (sampler >= 0) glUniform1i(sampler, (GLint)u);
    }
    return true;
}

// Sends a uniform's first `elements` values where they differ from what the
// program has.
void SetUniform(GlslProgram& p, Uniform u, const void* data, GLsizei elements = 1) {
    const GLint location = p.location[u];
    if (location < 0 || elements <= 0) return;
    const UniformInfo& info = kUniforms[u];
    uint32_t* kept = p.values + kLayout.offset[u];
    const size_t bytes = (size_t)kTypeWords[info.type] * elements * sizeof(uint32_t);
    const uint32_t bit = uint32_t(1) << u;
    if ((p.sent & bit) && std::memcmp(kept, data, bytes) == 0) return;
    std::memcpy(kept, data, bytes);
    // A shorter array leaves the rest unknown; no code reads past its count.
    p.sent |= bit;
    const GLint* ints = static_cast<const GLint*>(data);
    const GLfloat* floats = static_cast<const GLfloat*>(data);
    switch (info.type) {
    case kInt:
        glUniform1i(location, ints[0]);
        break;
    case kIvec3:
        glUniform3iv(location, elements, ints);
        break;
    case kVec2:
        glUniform2fv(location, elements, floats);
        break;
    case kVec3:
        glUniform3fv(location, elements, floats);
        break;
    case kVec4:
        glUniform4fv(location, elements, floats);
        break;
    case kMat3:
        glUniformMatrix3fv(location, elements, GL_FALSE, floats);
        break;
    case kMat3x4:
        glUniformMatrix3x4fv(location, elements, GL_FALSE, floats);
        break;
    case kMat4:
        glUniformMatrix4fv(location, elements, GL_FALSE, floats);
        break;
    }
}

void SetInt(GlslProgram& p, Uniform u, GLint value) { SetUniform(p, u, &value); }

}  // namespace

namespace {

constexpr D3d8Device::DirtyMask Bit(D3d8Device::DirtyBit bit) { return D3d8Device::DirtyMask(1) << bit; }
// The groups whose states choose the program, and those that give its uniforms.
constexpr D3d8Device::DirtyMask kKeyGroups = Bit(D3d8Device::kDirtyShade) | Bit(D3d8Device::kDirtyFog) |
                                             Bit(D3d8Device::kDirtyLighting) | Bit(D3d8Device::kDirtyMaterial) |
                                             Bit(D3d8Device::kDirtyLights) | Bit(D3d8Device::kDirtyStages) |
                                             Bit(D3d8Device::kDirtyVertexArrays);
constexpr D3d8Device::DirtyMask kUniformGroups =
    Bit(D3d8Device::kDirtyShade) | Bit(D3d8Device::kDirtyFog) | Bit(D3d8Device::kDirtyLighting) |
    Bit(D3d8Device::kDirtyAmbient) | Bit(D3d8Device::kDirtyMaterial) | Bit(D3d8Device::kDirtyLights) |
    Bit(D3d8Device::kDirtyModelview) | Bit(D3d8Device::kDirtyProjection) | Bit(D3d8Device::kDirtyStages);

}  // namespace

struct GlslApply : SharedApply {
    static GlslProgram& Program(D3d8Device& d) { return *d.glsl->current; }

    static bool Create(D3d8Device& d) {
        D3d8GlslState* state = new (std::nothrow) D3d8GlslState();
        if (!state) return false;
        d.glsl = state;
        // A core context draws from no vertex arrays but those of an object:
        // this one until a stream is set, then the stream's own.
        glGenVertexArrays(1, &state->vertexArray);
        glBindVertexArray(state->vertexArray);
        // An attribute a format lacks reads GL's (0, 0, 0, 1): no normal (lit,
        // Direct3D lights only the ambient part), no coordinates.
        for (GLuint a = 1; a < 5; ++a) glVertexAttrib4f(a, 0, 0, 0, 1);
        d.stageUnits = kShaderStages;
        const ProgramKey none = {};
        if (!Link(none, true, &state->generic)) return false;
        state->current = &state->generic;
        state->currentKey = kGenericKey;
        return true;
    }

    static void Destroy(D3d8Device& d) {
        D3d8GlslState* state = d.glsl;
        if (!state) return;
        if (state->generic.program) glDeleteProgram(state->generic.program);
        for (int i = 0; i < state->programCount; ++i)
            if (state->programs[i].program) glDeleteProgram(state->programs[i].program);
        if (state->vertexArray) glDeleteVertexArrays(1, &state->vertexArray);
        Forget(d);
    }

    static void Forget(D3d8Device& d) {
        delete d.glsl;
        d.glsl = nullptr;
    }

    static ProgramKey KeyOf(const D3d8Device& d) {
        ProgramKey k = {};
        const DWORD* rs = d.renderStates;
        // Table fog only: FOGTABLEMODE NONE with FOGENABLE TRUE would be vertex
        // fog, whose mode defaults to none, so no fog.
        k.fog = rs[D3DRS_FOGENABLE] != FALSE ? (uint8_t)D3d8FogMode(rs[D3DRS_FOGTABLEMODE]) : 0;
        k.diffuse = d.layout.valid && d.layout.hasDiffuse;
        k.flat = D3d8ShadeMode(rs[D3DRS_SHADEMODE]) == D3DSHADE_FLAT;
        k.lighting = rs[D3DRS_LIGHTING] != FALSE;
        if (k.lighting) {
            k.specular = rs[D3DRS_SPECULARENABLE] != FALSE;
            for (DWORD i = 0; i < D3d8Device::kMaxLights; ++i) {
                if (!d.lightEnabled[i]) continue;
                ++k.lights;
                if (d.lights[i].Type != D3DLIGHT_DIRECTIONAL) k.positional = true;
            }
        }
        k.stages[0] = StageOf(d.stageStates[0]);
        if (Enabled(k.stages[0]))
            k.stages[1] = StageOf(d.stageStates[1]);
        else
            k.stages[1].colorOp = D3DTOP_DISABLE;
        return k;
    }

    // Before the dirty groups are applied: the program of the state as it now
    // is, made on its first use. A program taken afresh gets every uniform
    // whose value it lacks.
    static void Prepare(D3d8Device& d) {
        if (!(d.dirty & kKeyGroups)) return;
        D3d8GlslState& state = *d.glsl;
        const ProgramKey key = KeyOf(d);
        const uint64_t packed = PackKey(key);
        if (packed == state.currentKey) return;
        state.currentKey = packed;
        GlslProgram* chosen = nullptr;
        for (int i = 0; i < state.programCount && !chosen; ++i)
            if (state.programs[i].key == packed) chosen = &state.programs[i];
        if (!chosen && state.programCount < D3d8GlslState::kMostPrograms) {
            // Kept also where it fails, so the state is not compiled again.
            chosen = &state.programs[state.programCount++];
            if (!Link(key, false, chosen))
                Trace(kTraceD3d8, "glsl: state 0x%llx drawn by the generic program", (unsigned long long)packed);
        }
        if (!chosen || !chosen->program) chosen = &state.generic;
        if (chosen == state.current) return;
        state.current = chosen;
        glUseProgram(chosen->program);
        d.dirty |= kUniformGroups;
    }

    static void Shade(D3d8Device& d) {
        const bool flat = D3d8ShadeMode(d.renderStates[D3DRS_SHADEMODE]) == D3DSHADE_FLAT;
#ifdef KORVALEN_GLES
        // WebGL 2 has no provoking-vertex choice: its flat shading takes a
        // triangle's last vertex, Direct3D's the first.
        if (flat) TraceUnhandled(kTraceD3d8, "flat shading by the last vertex, shade mode", D3DSHADE_FLAT);
#endif
        SetInt(Program(d), kFlat, flat ? 1 : 0);
    }

    // The alpha function is recorded only and stays ALWAYS, which lets every
    // fragment pass: there is nothing to test.
    static void AlphaTest(D3d8Device&) {}

    static void Fog(D3d8Device& d) {
        GlslProgram& p = Program(d);
        const DWORD mode = D3d8FogMode(d.renderStates[D3DRS_FOGTABLEMODE]);
        const bool on = d.renderStates[D3DRS_FOGENABLE] != FALSE && mode != D3DFOG_NONE;
        SetInt(p, kFogMode, on ? (GLint)mode : 0);
        if (!on) return;
        const float parameters[3] = {FloatFromBits(d.renderStates[D3DRS_FOGDENSITY]),
                                     FloatFromBits(d.renderStates[D3DRS_FOGSTART]),
                                     FloatFromBits(d.renderStates[D3DRS_FOGEND])};
        SetUniform(p, kFogParameters, parameters);
        float rgba[4];
        D3d8ColorToFloats(d.renderStates[D3DRS_FOGCOLOR], rgba);
        SetUniform(p, kFogColor, rgba);
    }

    static void Lighting(D3d8Device& d) {
        GlslProgram& p = Program(d);
        SetInt(p, kLighting, d.renderStates[D3DRS_LIGHTING] != FALSE ? 1 : 0);
        SetInt(p, kHasDiffuse, d.layout.valid && d.layout.hasDiffuse ? 1 : 0);
    }

    static void Ambient(D3d8Device& d) {
        // Emissive plus the material's ambient times D3DRS_AMBIENT
        // (AMBIENTMATERIALSOURCE and EMISSIVEMATERIALSOURCE MATERIAL).
        float ambient[4];
        D3d8ColorToFloats(d.renderStates[D3DRS_AMBIENT], ambient);
        const D3DMATERIAL8& m = d.material;
        const float term[3] = {m.Emissive.r + m.Ambient.r * ambient[0], m.Emissive.g + m.Ambient.g * ambient[1],
                               m.Emissive.b + m.Ambient.b * ambient[2]};
        SetUniform(Program(d), kAmbientTerm, term);
    }

    static void Material(D3d8Device& d) {
        GlslProgram& p = Program(d);
        const D3DMATERIAL8& m = d.material;
        const float diffuse[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
        SetUniform(p, kMaterialDiffuse, diffuse);
        float ambient[4];
        D3d8ColorValueToFloats(m.Ambient, ambient);
        SetUniform(p, kMaterialAmbient, ambient);
        // Direct3D adds the specular term only with SPECULARENABLE; the power
        // is capped as GL's fixed function caps it.
        const bool specular = d.renderStates[D3DRS_SPECULARENABLE] != FALSE;
        const float specularTerm[4] = {specular ? m.Specular.r : 0.0f, specular ? m.Specular.g : 0.0f,
                                       specular ? m.Specular.b : 0.0f, std::fmin(std::fmax(m.Power, 0.0f), 128.0f)};
        SetUniform(p, kMaterialSpecular, specularTerm);
        Ambient(d);
    }

    static void Lights(D3d8Device& d) {
        GlslProgram& p = Program(d);
        // Without lighting in the program's code there is nothing to send.
        if (p.location[kLightPosition] < 0 && p.location[kLightCount] < 0) return;
        // Direct3D gives light positions and directions in world space and
        // lights in view space: they go to the program in view space.
        float position[4 * kMostLights], diffuse[4 * kMostLights], ambient[4 * kMostLights];
        float specular[4 * kMostLights], attenuation[3 * kMostLights], spotDirection[3 * kMostLights];
        float spot[2 * kMostLights];
        GLsizei count = 0;
        for (DWORD i = 0; i < D3d8Device::kMaxLights; ++i) {
            if (!d.lightEnabled[i]) continue;
            const D3DLIGHT8& l = d.lights[i];
            D3d8ColorValueToFloats(l.Diffuse, &diffuse[4 * count]);
            D3d8ColorValueToFloats(l.Ambient, &ambient[4 * count]);
            D3d8ColorValueToFloats(l.Specular, &specular[4 * count]);
            float* a = &attenuation[3 * count];
            float* s = &spot[2 * count];
            s[0] = -2.0f;  // no cone
            s[1] = 0.0f;
            if (l.Type == D3DLIGHT_DIRECTIONAL) {
                // Direct3D's direction is where the light travels; the program
                // wants the way toward the light.
                ToView(d.view, l.Direction, 0.0f, &position[4 * count]);
                Normalize(&position[4 * count], -1.0f);
                position[4 * count + 3] = 0.0f;
                a[0] = 1.0f;
                a[1] = a[2] = 0.0f;
            } else {
                // Point and spot lights as GL's fixed function has them: no
                // Range, the cone as one cutoff (D3d8SpotCutoffDegrees).
                ToView(d.view, l.Position, 1.0f, &position[4 * count]);
                position[4 * count + 3] = 1.0f;
                a[0] = l.Attenuation0;
                a[1] = l.Attenuation1;
                a[2] = l.Attenuation2;
                if (a[0] == 0 && a[1] == 0 && a[2] == 0) a[0] = 1.0f;
                if (l.Type == D3DLIGHT_SPOT) {
                    s[0] = std::cos(D3d8SpotCutoffDegrees(l) / 57.29578f);
                    s[1] = D3d8SpotExponent(l);
                }
            }
            ToView(d.view, l.Direction, 0.0f, &spotDirection[3 * count]);
            Normalize(&spotDirection[3 * count], 1.0f);
            ++count;
        }
        SetInt(p, kLightCount, (GLint)count);
        SetUniform(p, kLightPosition, position, count);
        SetUniform(p, kLightDiffuse, diffuse, count);
        SetUniform(p, kLightAmbient, ambient, count);
        SetUniform(p, kLightSpecular, specular, count);
        SetUniform(p, kLightAttenuation, attenuation, count);
        SetUniform(p, kSpotDirection, spotDirection, count);
        SetUniform(p, kSpot, spot, count);
    }

    static void Modelview(D3d8Device& d) {
        GlslProgram& p = Program(d);
        // Row vectors: a point is p . World . View.
        D3DMATRIX worldView = d.world;
        if (!d.viewIsIdentity) D3d8Multiply(d.world, d.view, &worldView);
        // Loaded as is, GL's columns are Direct3D's rows.
        SetUniform(p, kWorldViewLinear, &worldView.m[0][0]);
        SetUniform(p, kWorldViewOffset, &worldView.m[3][0]);
        if (p.location[kNormalMatrix] < 0) return;  // unlit: no normals
        float normal[9];
        D3d8NormalMatrix(worldView, normal);
        SetUniform(p, kNormalMatrix, normal);
    }

    static void Projection(D3d8Device& d) {
        float m[16];
        D3d8AdjustProjectionForGl(d.projection, d.width, d.height, d.zeroToOneDepth, m);
        SetUniform(Program(d), kProjection, m);
    }

    static void Stages(D3d8Device& d) {
        GlslProgram& p = Program(d);
        if (p.location[kStageColor] < 0) return;  // fixed in a specialised program's code
        GLint color[3 * kShaderStages], alpha[3 * kShaderStages];
        for (GLuint u = 0; u < kShaderStages; ++u) {
            const DWORD* s = d.stageStates[u];
            color[3 * u] = (GLint)D3d8StageOperation(s[D3DTSS_COLOROP]);
            color[3 * u + 1] = (GLint)D3d8StageArgument(s[D3DTSS_COLORARG1]);
            color[3 * u + 2] = (GLint)D3d8StageArgument(s[D3DTSS_COLORARG2]);
            alpha[3 * u] = (GLint)D3d8StageOperation(s[D3DTSS_ALPHAOP]);
            alpha[3 * u + 1] = (GLint)D3d8StageArgument(s[D3DTSS_ALPHAARG1]);
            alpha[3 * u + 2] = (GLint)D3d8StageArgument(s[D3DTSS_ALPHAARG2]);
        }
        SetUniform(p, kStageColor, color, kShaderStages);
        SetUniform(p, kStageAlpha, alpha, kShaderStages);
    }

    // Each stream's vertex array object, set up again only where its storage,
    // stride or format changed: switching streams is one call.
    static void VertexArrays(D3d8Device& d) {
        if (!d.stream || !d.layout.valid) return;
        D3d8VertexBuffer::VertexArray& array = d.stream->ShaderVertexArray();
        const GLuint buffer = d.stream->Name();
        const bool fresh = !array.name;
        if (fresh) glGenVertexArrays(1, &array.name);
        glBindVertexArray(array.name);
        if (!fresh && array.buffer == buffer && array.stride == d.streamStride && array.fvf == d.fvf) return;
        array.buffer = buffer;
        array.stride = d.streamStride;
        array.fvf = d.fvf;
        const D3d8VertexLayout& l = d.layout;
        const GLsizei stride = (GLsizei)d.streamStride;
        auto attribute = [stride](GLuint index, bool on, GLint size, GLenum type, GLboolean normalized, UINT offset) {
            if (!on) {
                glDisableVertexAttribArray(index);
                return;
            }
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<void*>((uintptr_t)offset));
        };
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        attribute(0, true, 3, GL_FLOAT, GL_FALSE, 0);
        attribute(1, l.hasNormal, 3, GL_FLOAT, GL_FALSE, l.normalOffset);
        attribute(2, l.hasDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, l.diffuseOffset);  // else opaque white
        // Stage u reads coordinate set u (TEXCOORDINDEX keeps its default).
        for (GLuint u = 0; u < kShaderStages; ++u) {
            const bool on = u < l.texCoordSets;
            attribute(3 + u, on, on ? (GLint)l.texCoordSize[u] : 4, GL_FLOAT, GL_FALSE, on ? l.texCoordOffset[u] : 0);
        }
#ifdef KORVALEN_GLES
        // The runs' element buffer is part of each vertex array object.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.runIndices);
#endif
    }
};

#define KORVALEN_GLSL_APPLY(group, renderStates, stageStates) GlslApply::group,
const D3d8Pipeline kGlslPipeline = {"glsl",
                                    {KORVALEN_D3D8_STATE_GROUPS(KORVALEN_GLSL_APPLY)},
                                    GlslApply::Prepare,
                                    GlslApply::Create,
                                    GlslApply::Destroy,
                                    GlslApply::Forget};
#undef KORVALEN_GLSL_APPLY
