// The shader pipeline: the fixed function the program uses as one GLSL
// program whose uniforms carry the Direct3D state (GLSL 3.30 on desktop
// OpenGL, GLSL ES 3.00 in WebGL 2): per-vertex lighting by up to eight
// directional, point and spot lights with material, ambient and specular
// (Gouraud or flat, as Direct3D lights), two texture stages (SELECTARG1,
// SELECTARG2, MODULATE, DISABLE over DIFFUSE, CURRENT and TEXTURE), and table
// fog per pixel on the eye-space depth with the EXP, EXP2 and LINEAR
// equations. One apply function per dirty group that is not plain GL state;
// those are state_apply.cpp's. A program that does not compile or link fails
// the device.
#include <cmath>

#include "platform/d3d8/d3d8_private.h"

namespace {

#ifdef KORVALEN_GLES
const char kVersion[] = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
const char kVersion[] = "#version 330\n";
#endif

const GLuint kShaderStages = 2;  // stages the program evaluates; the cascade ends there

const char kVertexShader[] = R"(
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
uniform vec3 uAmbientTerm;       // emissive + material ambient * D3DRS_AMBIENT
uniform vec4 uMaterialDiffuse;
uniform vec3 uMaterialAmbient;
uniform vec4 uMaterialSpecular;  // colour (zero without SPECULARENABLE), power
uniform int uLightCount;
uniform vec4 uLightPosition[8];  // view space; w = 0: the direction toward a directional light
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightSpecular[8];
uniform vec3 uLightAttenuation[8];  // constant, linear, quadratic
uniform vec3 uSpotDirection[8];     // view space, unit length
uniform vec2 uSpot[8];              // cosine of the cutoff (below -1: no cone), exponent
out vec4 vDiffuse;
flat out vec4 vFlatDiffuse;
out vec3 vSpecular;
flat out vec3 vFlatSpecular;
out vec2 vTexCoord0;
out vec2 vTexCoord1;
out float vEyeDepth;
void main() {
    vec4 eye = uWorldView * vec4(aPosition, 1.0);
    gl_Position = uProjection * eye;
    gl_PointSize = 1.0;
    vEyeDepth = abs(eye.z);
    vec4 color = uHasDiffuse ? aDiffuse.zyxw : vec4(1.0);
    vec3 specular = vec3(0.0);
    if (uLighting) {
        // The vertex colour is the diffuse material where the vertex has one.
        vec4 diffuse = uHasDiffuse ? color : uMaterialDiffuse;
        vec3 normal = uNormalMatrix * aNormal;
        vec3 toViewer = normalize(-eye.xyz);  // D3DRS_LOCALVIEWER TRUE
        vec3 sum = uAmbientTerm;
        for (int i = 0; i < 8; ++i) {
            if (i >= uLightCount) break;
            vec3 toLight = uLightPosition[i].xyz;
            float attenuation = 1.0;
            if (uLightPosition[i].w != 0.0) {
                toLight -= eye.xyz;
                float d = length(toLight);
                toLight = d > 0.0 ? toLight / d : vec3(0.0, 0.0, 1.0);
                vec3 a = uLightAttenuation[i];
                attenuation = 1.0 / (a.x + a.y * d + a.z * d * d);
                if (uSpot[i].x >= -1.0) {
                    float cosine = dot(-toLight, uSpotDirection[i]);
                    attenuation *= cosine >= uSpot[i].x ? pow(max(cosine, 0.0), uSpot[i].y) : 0.0;
                }
            }
            float lambert = dot(normal, toLight);
            vec3 lit = uLightAmbient[i].rgb * uMaterialAmbient + uLightDiffuse[i].rgb * diffuse.rgb * max(lambert, 0.0);
            sum += attenuation * lit;
            if (lambert > 0.0) {
                float highlight = max(dot(normal, normalize(toLight + toViewer)), 0.0);
                float power = uMaterialSpecular.w > 0.0 ? pow(highlight, uMaterialSpecular.w) : 1.0;
                specular += attenuation * power * uLightSpecular[i].rgb;
            }
        }
        color = clamp(vec4(sum, diffuse.a), 0.0, 1.0);
        specular = clamp(specular * uMaterialSpecular.rgb, 0.0, 1.0);
    }
    vDiffuse = color;
    vFlatDiffuse = color;
    vSpecular = specular;
    vFlatSpecular = specular;
    vTexCoord0 = aTexCoord0.xy;
    vTexCoord1 = aTexCoord1.xy;
}
)";

const char kFragmentShader[] = R"(
in vec4 vDiffuse;
flat in vec4 vFlatDiffuse;
in vec3 vSpecular;
flat in vec3 vFlatSpecular;
in vec2 vTexCoord0;
in vec2 vTexCoord1;
in float vEyeDepth;
uniform bool uFlat;            // D3DSHADE_FLAT: a triangle's provoking vertex colours it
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

vec4 diffuse;

vec4 Argument(int source, vec4 current, vec4 texel) {
    if (source == 2) return texel;    // D3DTA_TEXTURE
    if (source == 1) return current;  // D3DTA_CURRENT: the diffuse colour on stage 0
    return diffuse;                   // D3DTA_DIFFUSE
}

vec4 Operation(int operation, vec4 a, vec4 b) {
    if (operation == kSelectArg1) return a;
    if (operation == kSelectArg2) return b;
    return a * b;  // D3DTOP_MODULATE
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
    diffuse = uFlat ? vFlatDiffuse : vDiffuse;
    vec4 current = diffuse;
    if (Stage(0, texture(uSampler0, vTexCoord0), current)) Stage(1, texture(uSampler1, vTexCoord1), current);
    // The specular colour comes after the stages, as with GL's separate specular.
    current.rgb = min(current.rgb + (uFlat ? vFlatSpecular : vSpecular), 1.0);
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

GLuint Compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    const char* sources[2] = {kVersion, source};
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

struct GlslApply : SharedApply {
    static bool Create(D3d8Device& d) {
        D3d8Device::GlslProgram& p = d.glsl;
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (vertex && fragment) {
            p.program = glCreateProgram();
            glAttachShader(p.program, vertex);
            glAttachShader(p.program, fragment);
            glLinkProgram(p.program);
        }
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        if (!p.program) return false;
        GLint ok = GL_FALSE;
        glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = "";
            glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
            Trace(kTraceD3d8, "glsl: the program does not link: %s", log);
            return false;
        }
        const GLuint program = p.program;
        auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
        p.worldView = at("uWorldView");
        p.projection = at("uProjection");
        p.normalMatrix = at("uNormalMatrix");
        p.lighting = at("uLighting");
        p.hasDiffuse = at("uHasDiffuse");
        p.flat = at("uFlat");
        p.ambientTerm = at("uAmbientTerm");
        p.materialDiffuse = at("uMaterialDiffuse");
        p.materialAmbient = at("uMaterialAmbient");
        p.materialSpecular = at("uMaterialSpecular");
        p.lightCount = at("uLightCount");
        p.lightPosition = at("uLightPosition");
        p.lightDiffuse = at("uLightDiffuse");
        p.lightAmbient = at("uLightAmbient");
        p.lightSpecular = at("uLightSpecular");
        p.lightAttenuation = at("uLightAttenuation");
        p.spotDirection = at("uSpotDirection");
        p.spot = at("uSpot");
        p.stageColor = at("uStageColor");
        p.stageAlpha = at("uStageAlpha");
        p.fogMode = at("uFogMode");
        p.fogParameters = at("uFogParameters");
        p.fogColor = at("uFogColor");
        glUseProgram(program);
        glUniform1i(at("uSampler0"), 0);
        glUniform1i(at("uSampler1"), 1);
        // A core context draws from no vertex arrays but those of an object.
        glGenVertexArrays(1, &p.vertexArray);
        glBindVertexArray(p.vertexArray);
        d.stageUnits = kShaderStages;
        return true;
    }

    static void Destroy(D3d8Device& d) {
        if (d.glsl.program) glDeleteProgram(d.glsl.program);
        if (d.glsl.vertexArray) glDeleteVertexArrays(1, &d.glsl.vertexArray);
        d.glsl.program = d.glsl.vertexArray = 0;
    }

    static void Shade(D3d8Device& d) {
        const bool flat = D3d8ShadeMode(d.renderStates[D3DRS_SHADEMODE]) == D3DSHADE_FLAT;
#ifdef KORVALEN_GLES
        // WebGL 2 has no provoking-vertex choice: its flat shading takes a
        // triangle's last vertex, Direct3D's the first.
        if (flat) TraceUnhandled(kTraceD3d8, "flat shading by the last vertex, shade mode", D3DSHADE_FLAT);
#endif
        glUniform1i(d.glsl.flat, flat ? 1 : 0);
    }

    // The alpha function is recorded only and stays ALWAYS, which lets every
    // fragment pass: there is nothing to test.
    static void AlphaTest(D3d8Device&) {}

    static void Fog(D3d8Device& d) {
        // Table fog only: FOGTABLEMODE NONE with FOGENABLE TRUE would be vertex
        // fog, whose mode defaults to none, so no fog.
        const DWORD mode = D3d8FogMode(d.renderStates[D3DRS_FOGTABLEMODE]);
        const bool on = d.renderStates[D3DRS_FOGENABLE] != FALSE && mode != D3DFOG_NONE;
        glUniform1i(d.glsl.fogMode, on ? (GLint)mode : 0);
        if (!on) return;
        const float parameters[3] = {FloatFromBits(d.renderStates[D3DRS_FOGDENSITY]),
                                     FloatFromBits(d.renderStates[D3DRS_FOGSTART]),
                                     FloatFromBits(d.renderStates[D3DRS_FOGEND])};
        glUniform3fv(d.glsl.fogParameters, 1, parameters);
        float rgba[4];
        D3d8ColorToFloats(d.renderStates[D3DRS_FOGCOLOR], rgba);
        glUniform3fv(d.glsl.fogColor, 1, rgba);
    }

    static void Lighting(D3d8Device& d) {
        glUniform1i(d.glsl.lighting, d.renderStates[D3DRS_LIGHTING] != FALSE ? 1 : 0);
        glUniform1i(d.glsl.hasDiffuse, d.layout.valid && d.layout.hasDiffuse ? 1 : 0);
    }

    static void Ambient(D3d8Device& d) {
        // Emissive plus the material's ambient times D3DRS_AMBIENT
        // (AMBIENTMATERIALSOURCE and EMISSIVEMATERIALSOURCE MATERIAL).
        float ambient[4];
        D3d8ColorToFloats(d.renderStates[D3DRS_AMBIENT], ambient);
        const D3DMATERIAL8& m = d.material;
        const float term[3] = {m.Emissive.r + m.Ambient.r * ambient[0], m.Emissive.g + m.Ambient.g * ambient[1],
                               m.Emissive.b + m.Ambient.b * ambient[2]};
        glUniform3fv(d.glsl.ambientTerm, 1, term);
    }

    static void Material(D3d8Device& d) {
        const D3DMATERIAL8& m = d.material;
        const float diffuse[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
        glUniform4fv(d.glsl.materialDiffuse, 1, diffuse);
        float ambient[4];
        D3d8ColorValueToFloats(m.Ambient, ambient);
        glUniform3fv(d.glsl.materialAmbient, 1, ambient);
        // Direct3D adds the specular term only with SPECULARENABLE; the power
        // is capped as GL's fixed function caps it.
        const bool specular = d.renderStates[D3DRS_SPECULARENABLE] != FALSE;
        const float specularTerm[4] = {specular ? m.Specular.r : 0.0f, specular ? m.Specular.g : 0.0f,
                                       specular ? m.Specular.b : 0.0f, std::fmin(std::fmax(m.Power, 0.0f), 128.0f)};
        glUniform4fv(d.glsl.materialSpecular, 1, specularTerm);
        Ambient(d);
    }

    static void Lights(D3d8Device& d) {
        // Direct3D gives light positions and directions in world space and
        // lights in view space: they go to the program in view space.
        const GLsizei kMost = D3d8Device::kMaxLights;
        float position[4 * kMost], diffuse[4 * kMost], ambient[4 * kMost], specular[4 * kMost];
        float attenuation[3 * kMost], spotDirection[3 * kMost], spot[2 * kMost];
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
        glUniform1i(d.glsl.lightCount, (GLint)count);
        if (!count) return;
        glUniform4fv(d.glsl.lightPosition, count, position);
        glUniform4fv(d.glsl.lightDiffuse, count, diffuse);
        glUniform4fv(d.glsl.lightAmbient, count, ambient);
        glUniform4fv(d.glsl.lightSpecular, count, specular);
        glUniform3fv(d.glsl.lightAttenuation, count, attenuation);
        glUniform3fv(d.glsl.spotDirection, count, spotDirection);
        glUniform2fv(d.glsl.spot, count, spot);
    }

    static void Modelview(D3d8Device& d) {
        // Row vectors: a point is p . World . View, the product loaded as is.
        D3DMATRIX worldView = d.world;
        if (!d.viewIsIdentity) D3d8Multiply(d.world, d.view, &worldView);
        glUniformMatrix4fv(d.glsl.worldView, 1, GL_FALSE, &worldView.m[0][0]);
        float normal[9];
        D3d8NormalMatrix(worldView, normal);
        glUniformMatrix3fv(d.glsl.normalMatrix, 1, GL_FALSE, normal);
    }

    static void Projection(D3d8Device& d) {
        float m[16];
        D3d8AdjustProjectionForGl(d.projection, d.width, d.height, d.zeroToOneDepth, m);
        glUniformMatrix4fv(d.glsl.projection, 1, GL_FALSE, m);
    }

    static void Stages(D3d8Device& d) {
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
        glUniform3iv(d.glsl.stageColor, kShaderStages, color);
        glUniform3iv(d.glsl.stageAlpha, kShaderStages, alpha);
    }

    static void Attribute(D3d8Device& d, GLuint index, bool on) {
        if (on != d.glsl.attribArray[index]) {
            if (on)
                glEnableVertexAttribArray(index);
            else
                glDisableVertexAttribArray(index);
            d.glsl.attribArray[index] = on;
        }
    }

    static void VertexArrays(D3d8Device& d) {
        if (!d.stream || !d.layout.valid) return;
        const D3d8VertexLayout& l = d.layout;
        const GLsizei stride = (GLsizei)d.streamStride;
        glBindBuffer(GL_ARRAY_BUFFER, d.stream->Name());
        Attribute(d, 0, true);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        Attribute(d, 1, l.hasNormal);
        if (l.hasNormal)
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>((uintptr_t)l.normalOffset));
        else
            glVertexAttrib4f(1, 0, 0, 0, 1);  // no normal: Direct3D lights only the ambient part
        Attribute(d, 2, l.hasDiffuse);        // without it the program takes opaque white
        if (l.hasDiffuse)
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>((uintptr_t)l.diffuseOffset));
        // Stage u reads coordinate set u (TEXCOORDINDEX keeps its default).
        for (GLuint u = 0; u < kShaderStages; ++u) {
            const bool on = u < l.texCoordSets;
            Attribute(d, 3 + u, on);
            if (on)
                glVertexAttribPointer(3 + u, (GLint)l.texCoordSize[u], GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>((uintptr_t)l.texCoordOffset[u]));
            else
                glVertexAttrib4f(3 + u, 0, 0, 0, 1);
        }
    }
};

#define KORVALEN_GLSL_APPLY(group, renderStates, stageStates) GlslApply::group,
const D3d8Pipeline kGlslPipeline = {
    "glsl", {KORVALEN_D3D8_STATE_GROUPS(KORVALEN_GLSL_APPLY)}, GlslApply::Create, GlslApply::Destroy};
#undef KORVALEN_GLSL_APPLY
