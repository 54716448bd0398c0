// The fixed-function pipeline: Direct3D 8's fixed function on OpenGL's own
// (lighting, material, table fog, the texture combiners, client vertex
// arrays), for desktop compatibility contexts. One apply function per dirty
// group that is not plain GL state; those are state_apply.cpp's.
#include <algorithm>

#include "platform/d3d8/d3d8_private.h"

#ifndef KORVALEN_GLES

struct FfpApply : SharedApply {
    static bool Create(D3d8Device& d) {
        if (!glClientActiveTexture) {
            Trace(kTraceD3d8, "ffp: glClientActiveTexture missing");
            return false;
        }
        GLint maxUnits = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &maxUnits);
        d.stageUnits = (GLuint)std::min<GLint>(std::max<GLint>(maxUnits, 1), (GLint)D3d8Device::kMaxStages);

        // What GL starts with, so the first draw sends only differences.
        D3d8Device::FfpShadow& s = d.ffp;
        s.shadeModel = GL_SMOOTH;
        s.fogMode = GL_EXP;
        s.fogDensity = 1.0f;
        s.fogStart = 0.0f;
        s.fogEnd = 1.0f;
        for (GLuint u = 0; u < D3d8Device::kMaxStages; ++u) {
            s.combineRgb[u] = s.combineAlpha[u] = GL_MODULATE;
            s.sourceRgb[u][0] = s.sourceAlpha[u][0] = GL_TEXTURE;
            s.sourceRgb[u][1] = s.sourceAlpha[u][1] = GL_PREVIOUS;
        }

        // Fixed settings where GL's defaults are not Direct3D's.
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);                      // D3DRS_LOCALVIEWER TRUE
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);  // specular after texturing
        static const float kBlack[4] = {0, 0, 0, 0};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kBlack);  // D3DRS_AMBIENT 0
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glAlphaFunc(GL_ALWAYS, 0.0f);  // D3DRS_ALPHAFUNC ALWAYS, ALPHAREF 0
        glHint(GL_FOG_HINT, GL_NICEST);
        glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
        glEnableClientState(GL_VERTEX_ARRAY);
        glColor4f(1, 1, 1, 1);
        glNormal3f(0, 0, 0);
        glMatrixMode(GL_MODELVIEW);
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            d.ActiveUnit(u);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        }
        return true;
    }

    static void Destroy(D3d8Device&) {}  // nothing of its own: the context's state goes with it

    static void Shade(D3d8Device& d) {
        GLenum model = GlShadeModel(d.renderStates[D3DRS_SHADEMODE]);
        if (model != d.ffp.shadeModel) {
            glShadeModel(model);
            d.ffp.shadeModel = model;
        }
    }

    static void AlphaTest(D3d8Device& d) {
        // The reference and function keep their defaults (0, ALWAYS), set once.
        d.SetCap(GL_ALPHA_TEST, &d.ffp.alphaTest, d.renderStates[D3DRS_ALPHATESTENABLE] != FALSE);
    }

    static void Fog(D3d8Device& d) {
        // Table fog only: FOGTABLEMODE NONE with FOGENABLE TRUE would be vertex
        // fog, whose mode defaults to none, so no fog. GL's fog coordinate
        // is the fragment's eye-space depth |z|, Direct3D's table-fog depth for
        // a perspective projection; the factor is computed per fragment.
        D3d8Device::FfpShadow& s = d.ffp;
        GLenum mode = GlFogMode(d.renderStates[D3DRS_FOGTABLEMODE]);
        bool on = d.renderStates[D3DRS_FOGENABLE] != FALSE && mode != 0;
        d.SetCap(GL_FOG, &s.fog, on);
        if (!on) return;
        if (mode != s.fogMode) {
            glFogi(GL_FOG_MODE, (GLint)mode);
            s.fogMode = mode;
        }
        FogParameter(GL_FOG_DENSITY, FloatFromBits(d.renderStates[D3DRS_FOGDENSITY]), &s.fogDensity);
        FogParameter(GL_FOG_START, FloatFromBits(d.renderStates[D3DRS_FOGSTART]), &s.fogStart);
        FogParameter(GL_FOG_END, FloatFromBits(d.renderStates[D3DRS_FOGEND]), &s.fogEnd);
        DWORD color = d.renderStates[D3DRS_FOGCOLOR];
        if (color != s.fogColor) {
            float rgba[4];
            D3d8ColorToFloats(color, rgba);
            glFogfv(GL_FOG_COLOR, rgba);
            s.fogColor = color;
        }
    }

    static void FogParameter(GLenum name, float value, float* shadow) {
        if (value != *shadow) {
            glFogf(name, value);
            *shadow = value;
        }
    }

    static void Lighting(D3d8Device& d) {
        bool lighting = d.renderStates[D3DRS_LIGHTING] != FALSE;
        d.SetCap(GL_LIGHTING, &d.ffp.lighting, lighting);
        // Direct3D takes the diffuse material from the vertex colour when the
        // vertex has one (COLORVERTEX TRUE, DIFFUSEMATERIALSOURCE COLOR1).
        bool colorMaterial = lighting && d.layout.valid && d.layout.hasDiffuse;
        if (colorMaterial != d.ffp.colorMaterial) {
            d.SetCap(GL_COLOR_MATERIAL, &d.ffp.colorMaterial, colorMaterial);
            // GL_COLOR_MATERIAL overwrote the material's diffuse colour.
            if (!colorMaterial) d.MarkDirty(D3d8Device::kDirtyMaterial);
        }
    }

    static void Ambient(D3d8Device& d) {
        DWORD ambient = d.renderStates[D3DRS_AMBIENT];
        if (ambient != d.ffp.ambient) {
            float rgba[4];
            D3d8ColorToFloats(ambient, rgba);
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba);
            d.ffp.ambient = ambient;
        }
    }

    static void Material(D3d8Device& d) {
        float rgba[4];
        D3d8ColorValueToFloats(d.material.Ambient, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
        D3d8ColorValueToFloats(d.material.Diffuse, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
        D3d8ColorValueToFloats(d.material.Emissive, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba);
        // GL always adds the specular term; Direct3D only with
        // SPECULARENABLE. GL caps the exponent at 128.
        static const float kNone[4] = {0, 0, 0, 0};
        D3d8ColorValueToFloats(d.material.Specular, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, d.renderStates[D3DRS_SPECULARENABLE] ? rgba : kNone);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(d.material.Power, 0.0f), 128.0f));
    }

    static void Lights(D3d8Device& d) {
        // Direct3D gives light positions and directions in world space and
        // lights in view space; GL transforms a light by the modelview
        // matrix current when it is set: the view matrix alone.
        glLoadMatrixf(&d.view.m[0][0]);
        for (GLuint i = 0; i < D3d8Device::kMaxLights; ++i) {
            GLenum light = GL_LIGHT0 + i;
            if (d.lightEnabled[i]) {
                const D3DLIGHT8& l = d.lights[i];
                float rgba[4];
                D3d8ColorValueToFloats(l.Ambient, rgba);
                glLightfv(light, GL_AMBIENT, rgba);
                D3d8ColorValueToFloats(l.Diffuse, rgba);
                glLightfv(light, GL_DIFFUSE, rgba);
                D3d8ColorValueToFloats(l.Specular, rgba);
                glLightfv(light, GL_SPECULAR, rgba);
                if (l.Type == D3DLIGHT_DIRECTIONAL) {
                    // Direct3D's direction is where the light travels; GL's
                    // position of a directional light points toward the light.
                    float position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
                    glLightfv(light, GL_POSITION, position);
                    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
                    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
                    glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
                    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
                } else {
                    // Point and spot lights: Range has no GL counterpart and
                    // the cone is GL's single cutoff at half the outer angle.
                    float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
                    glLightfv(light, GL_POSITION, position);
                    float a0 = l.Attenuation0, a1 = l.Attenuation1, a2 = l.Attenuation2;
                    if (a0 == 0 && a1 == 0 && a2 == 0) a0 = 1.0f;
                    glLightf(light, GL_CONSTANT_ATTENUATION, a0);
                    glLightf(light, GL_LINEAR_ATTENUATION, a1);
                    glLightf(light, GL_QUADRATIC_ATTENUATION, a2);
                    if (l.Type == D3DLIGHT_SPOT) {
                        float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                        glLightfv(light, GL_SPOT_DIRECTION, direction);
                        glLightf(light, GL_SPOT_CUTOFF, D3d8SpotCutoffDegrees(l));
                        glLightf(light, GL_SPOT_EXPONENT, D3d8SpotExponent(l));
                    } else {
                        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
                    }
                }
            }
            d.SetCap(light, &d.ffp.lightOn[i], d.lightEnabled[i]);
        }
        d.MarkDirty(D3d8Device::kDirtyModelview);
    }

    static void Modelview(D3d8Device& d) {
        // Row vectors: a point is p . World . View, the product loaded as is.
        if (d.viewIsIdentity) {
            glLoadMatrixf(&d.world.m[0][0]);
        } else {
            D3DMATRIX modelview;
            D3d8Multiply(d.world, d.view, &modelview);
            glLoadMatrixf(&modelview.m[0][0]);
        }
    }

    static void Projection(D3d8Device& d) {
        float m[16];
        D3d8AdjustProjectionForGl(d.projection, d.width, d.height, d.zeroToOneDepth, m);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m);
        glMatrixMode(GL_MODELVIEW);
    }

    static void Stages(D3d8Device& d) {
        // A disabled colour operation ends the cascade: that stage and all after
        // it pass the current colour through, as a GL unit with texturing
        // off does.
        bool enabled = true;
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            const DWORD* s = d.stageStates[u];
            enabled = enabled && s[D3DTSS_COLOROP] != D3DTOP_DISABLE;
            if (enabled != d.ffp.unitEnabled[u]) {
                d.ActiveUnit(u);
                if (enabled)
                    glEnable(GL_TEXTURE_2D);
                else
                    glDisable(GL_TEXTURE_2D);
                d.ffp.unitEnabled[u] = enabled;
            }
            if (!enabled) continue;
            SetCombine(d, u, s[D3DTSS_COLOROP], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], false);
            DWORD alphaOp = s[D3DTSS_ALPHAOP];
            if (alphaOp == D3DTOP_DISABLE)  // with colour on: the alpha passes through
                SetCombine(d, u, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, true);
            else
                SetCombine(d, u, alphaOp, s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], true);
        }
    }

    static void SetCombine(D3d8Device& d, GLuint u, DWORD op, DWORD arg1, DWORD arg2, bool alpha) {
        GLenum combine = GlCombineOp(op);
        GLenum source0 = GlCombineSource(D3d8StageOperation(op) == D3DTOP_SELECTARG2 ? arg2 : arg1);
        GLenum source1 = GlCombineSource(arg2);
        // On unit 0 the previous result is the primary colour: one name for
        // both, so that passes using either leave the unit's state alone.
        if (u == 0) {
            if (source0 == GL_PREVIOUS) source0 = GL_PRIMARY_COLOR;
            if (source1 == GL_PREVIOUS) source1 = GL_PRIMARY_COLOR;
        }
        GLenum* shadowCombine = alpha ? &d.ffp.combineAlpha[u] : &d.ffp.combineRgb[u];
        GLenum* shadowSource = alpha ? d.ffp.sourceAlpha[u] : d.ffp.sourceRgb[u];
        if (combine != *shadowCombine) {
            d.ActiveUnit(u);
            glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, (GLint)combine);
            *shadowCombine = combine;
        }
        if (source0 != shadowSource[0]) {
            d.ActiveUnit(u);
            glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, (GLint)source0);
            shadowSource[0] = source0;
        }
        // The second source matters to MODULATE only.
        if (combine == GL_MODULATE && source1 != shadowSource[1]) {
            d.ActiveUnit(u);
            glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB, (GLint)source1);
            shadowSource[1] = source1;
        }
    }

    static void ClientArray(GLenum array, bool* shadow, bool on) {
        if (on != *shadow) {
            if (on)
                glEnableClientState(array);
            else
                glDisableClientState(array);
            *shadow = on;
        }
    }

    static void VertexArrays(D3d8Device& d) {
        if (!d.stream || !d.layout.valid) return;
        const D3d8VertexLayout& l = d.layout;
        GLsizei stride = (GLsizei)d.streamStride;
        glBindBuffer(GL_ARRAY_BUFFER, d.stream->Name());
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        ClientArray(GL_NORMAL_ARRAY, &d.ffp.normalArray, l.hasNormal);
        if (l.hasNormal)
            glNormalPointer(GL_FLOAT, stride, reinterpret_cast<void*>((uintptr_t)l.normalOffset));
        else
            glNormal3f(0, 0, 0);  // no normal: Direct3D lights only the ambient part
        ClientArray(GL_COLOR_ARRAY, &d.ffp.colorArray, l.hasDiffuse);
        if (l.hasDiffuse)  // D3DCOLOR is B, G, R, A in memory
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>((uintptr_t)l.diffuseOffset));
        else
            glColor4f(1, 1, 1, 1);  // no diffuse colour: opaque white
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            // Stage u reads coordinate set u (TEXCOORDINDEX keeps its default).
            bool on = u < l.texCoordSets;
            if (on || d.ffp.texCoordArray[u]) {
                if (d.ffp.clientUnit != u) {
                    glClientActiveTexture(GL_TEXTURE0 + u);
                    d.ffp.clientUnit = u;
                }
                ClientArray(GL_TEXTURE_COORD_ARRAY, &d.ffp.texCoordArray[u], on);
                if (on)
                    glTexCoordPointer((GLint)l.texCoordSize[u], GL_FLOAT, stride,
                                      reinterpret_cast<void*>((uintptr_t)l.texCoordOffset[u]));
            }
        }
    }
};

static_assert(D3d8Device::kDirtyLighting < D3d8Device::kDirtyMaterial,
              "Lighting marks Material dirty, so Material must be applied after it");
static_assert(D3d8Device::kDirtyLights < D3d8Device::kDirtyModelview,
              "Lights marks Modelview dirty, so Modelview must be applied after it");

#define KORVALEN_FFP_APPLY(group, renderStates, stageStates) FfpApply::group,
const D3d8Pipeline kFfpPipeline = {
    "ffp", {KORVALEN_D3D8_STATE_GROUPS(KORVALEN_FFP_APPLY)}, nullptr, FfpApply::Create, FfpApply::Destroy, nullptr};
#undef KORVALEN_FFP_APPLY

#endif
