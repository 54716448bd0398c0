// The render-state application of the OpenGL device: one apply function per
// dirty group, the group table of state_groups.h made into data and lookups,
// and the draw-time pass over the dirty groups. The Set* calls are device.cpp.
#include <algorithm>

#include "platform/d3d8/desktop/gl_private.h"

namespace {

void ColorValueToFloats(const D3DCOLORVALUE& color, float out[4]) {
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

}  // namespace

// The apply functions, one per dirty group; each issues only the GL calls
// whose values differ from what GL already has.
struct GlDeviceApply {
    static void Depth(GlDevice& d) {
        // ZENABLE FALSE turns off writes as well as the test, as in OpenGL.
        d.SetCap(GL_DEPTH_TEST, &d.gl.depthTest, d.renderStates[D3DRS_ZENABLE] != D3DZB_FALSE);
        GLenum func = GlCompareFunc(d.renderStates[D3DRS_ZFUNC]);
        if (func != d.gl.depthFunc) {
            glDepthFunc(func);
            d.gl.depthFunc = func;
        }
        bool mask = d.renderStates[D3DRS_ZWRITEENABLE] != FALSE;
        if (mask != d.gl.depthMask) {
            glDepthMask(mask ? GL_TRUE : GL_FALSE);
            d.gl.depthMask = mask;
        }
    }

    static void Cull(GlDevice& d) {
        GLenum face = GlCullFace(d.renderStates[D3DRS_CULLMODE]);
        d.SetCap(GL_CULL_FACE, &d.gl.cull, face != 0);
        if (face && face != d.gl.cullFace) {
            glCullFace(face);
            d.gl.cullFace = face;
        }
    }

    static void Fill(GlDevice& d) {
        GLenum mode = GlPolygonMode(d.renderStates[D3DRS_FILLMODE]);
        if (mode != d.gl.polygonMode) {
            glPolygonMode(GL_FRONT_AND_BACK, mode);
            d.gl.polygonMode = mode;
        }
    }

    static void Shade(GlDevice& d) {
        GLenum model = GlShadeModel(d.renderStates[D3DRS_SHADEMODE]);
        if (model != d.gl.shadeModel) {
            glShadeModel(model);
            d.gl.shadeModel = model;
        }
    }

    static void Blend(GlDevice& d) {
        d.SetCap(GL_BLEND, &d.gl.blend, d.renderStates[D3DRS_ALPHABLENDENABLE] != FALSE);
        GLenum src = GlBlendFactor(d.renderStates[D3DRS_SRCBLEND]);
        GLenum dst = GlBlendFactor(d.renderStates[D3DRS_DESTBLEND]);
        if (src != d.gl.blendSrc || dst != d.gl.blendDst) {
            glBlendFunc(src, dst);
            d.gl.blendSrc = src;
            d.gl.blendDst = dst;
        }
    }

    static void AlphaTest(GlDevice& d) {
        // The reference and function keep their defaults (0, ALWAYS), set once.
        d.SetCap(GL_ALPHA_TEST, &d.gl.alphaTest, d.renderStates[D3DRS_ALPHATESTENABLE] != FALSE);
    }

    static void Fog(GlDevice& d) {
        // Table fog only: FOGTABLEMODE NONE with FOGENABLE TRUE would be vertex
        // fog, whose mode defaults to none, so no fog. OpenGL's fog coordinate
        // is the fragment's eye-space depth |z|, Direct3D's table-fog depth for
        // a perspective projection; the factor is computed per fragment.
        GLenum mode = GlFogMode(d.renderStates[D3DRS_FOGTABLEMODE]);
        bool on = d.renderStates[D3DRS_FOGENABLE] != FALSE && mode != 0;
        d.SetCap(GL_FOG, &d.gl.fog, on);
        if (!on) return;
        if (mode != d.gl.fogMode) {
            glFogi(GL_FOG_MODE, (GLint)mode);
            d.gl.fogMode = mode;
        }
        float density = FloatFromBits(d.renderStates[D3DRS_FOGDENSITY]);
        float start = FloatFromBits(d.renderStates[D3DRS_FOGSTART]);
        float end = FloatFromBits(d.renderStates[D3DRS_FOGEND]);
        if (density != d.gl.fogDensity) {
            glFogf(GL_FOG_DENSITY, density);
            d.gl.fogDensity = density;
        }
        if (start != d.gl.fogStart) {
            glFogf(GL_FOG_START, start);
            d.gl.fogStart = start;
        }
        if (end != d.gl.fogEnd) {
            glFogf(GL_FOG_END, end);
            d.gl.fogEnd = end;
        }
        DWORD color = d.renderStates[D3DRS_FOGCOLOR];
        if (color != d.gl.fogColor) {
            float rgba[4];
            GlColorToFloats(color, rgba);
            glFogfv(GL_FOG_COLOR, rgba);
            d.gl.fogColor = color;
        }
    }

    static void Lighting(GlDevice& d) {
        bool lighting = d.renderStates[D3DRS_LIGHTING] != FALSE;
        d.SetCap(GL_LIGHTING, &d.gl.lighting, lighting);
        // Direct3D takes the diffuse material from the vertex colour when the
        // vertex has one (COLORVERTEX TRUE, DIFFUSEMATERIALSOURCE COLOR1).
        bool colorMaterial = lighting && d.layout.valid && d.layout.hasDiffuse;
        if (colorMaterial != d.gl.colorMaterial) {
            d.SetCap(GL_COLOR_MATERIAL, &d.gl.colorMaterial, colorMaterial);
            // GL_COLOR_MATERIAL overwrote the material's diffuse colour.
            if (!colorMaterial) d.MarkDirty(GlDevice::kDirtyMaterial);
        }
    }

    static void Ambient(GlDevice& d) {
        DWORD ambient = d.renderStates[D3DRS_AMBIENT];
        if (ambient != d.gl.ambient) {
            float rgba[4];
            GlColorToFloats(ambient, rgba);
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba);
            d.gl.ambient = ambient;
        }
    }

    static void Material(GlDevice& d) {
        float rgba[4];
        ColorValueToFloats(d.material.Ambient, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
        ColorValueToFloats(d.material.Diffuse, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
        ColorValueToFloats(d.material.Emissive, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba);
        // OpenGL always adds the specular term; Direct3D only with
        // SPECULARENABLE. OpenGL caps the exponent at 128.
        static const float kNone[4] = {0, 0, 0, 0};
        ColorValueToFloats(d.material.Specular, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, d.renderStates[D3DRS_SPECULARENABLE] ? rgba : kNone);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(d.material.Power, 0.0f), 128.0f));
    }

    static void Lights(GlDevice& d) {
        // Direct3D gives light positions and directions in world space and
        // lights in view space; OpenGL transforms a light by the modelview
        // matrix current when it is set: the view matrix alone.
        glLoadMatrixf(&d.view.m[0][0]);
        for (GLuint i = 0; i < GlDevice::kMaxLights; ++i) {
            GLenum light = GL_LIGHT0 + i;
            if (d.lightEnabled[i]) {
                const D3DLIGHT8& l = d.lights[i];
                float rgba[4];
                ColorValueToFloats(l.Ambient, rgba);
                glLightfv(light, GL_AMBIENT, rgba);
                ColorValueToFloats(l.Diffuse, rgba);
                glLightfv(light, GL_DIFFUSE, rgba);
                ColorValueToFloats(l.Specular, rgba);
                glLightfv(light, GL_SPECULAR, rgba);
                if (l.Type == D3DLIGHT_DIRECTIONAL) {
                    // Direct3D's direction is where the light travels; OpenGL's
                    // position of a directional light points toward the light.
                    float position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
                    glLightfv(light, GL_POSITION, position);
                    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
                    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
                    glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
                    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
                } else {
                    // Point and spot lights: Range has no OpenGL counterpart and
                    // the cone is OpenGL's single cutoff at half the outer angle.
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
                        float cutoff = std::min(std::max(l.Phi * 0.5f * 57.29578f, 0.0f), 90.0f);
                        glLightf(light, GL_SPOT_CUTOFF, cutoff);
                        glLightf(light, GL_SPOT_EXPONENT, std::min(std::max(l.Falloff, 0.0f), 128.0f));
                    } else {
                        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
                    }
                }
            }
            d.SetCap(light, &d.gl.lightOn[i], d.lightEnabled[i]);
        }
        d.MarkDirty(GlDevice::kDirtyModelview);
    }

    static void Modelview(GlDevice& d) {
        // Row vectors: a point is p . World . View, the product loaded as is.
        if (d.viewIsIdentity) {
            glLoadMatrixf(&d.world.m[0][0]);
        } else {
            D3DMATRIX modelview;
            GlMultiply(d.world, d.view, &modelview);
            glLoadMatrixf(&modelview.m[0][0]);
        }
    }

    static void Projection(GlDevice& d) {
        float m[16];
        GlAdjustProjection(d.projection, d.swapChain.Width(), d.swapChain.Height(), d.zeroToOneDepth, m);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m);
        glMatrixMode(GL_MODELVIEW);
    }

    static void Stages(GlDevice& d) {
        // A disabled colour operation ends the cascade: that stage and all after
        // it pass the current colour through, as an OpenGL unit with texturing
        // off does.
        bool enabled = true;
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            const DWORD* s = d.stageStates[u];
            enabled = enabled && s[D3DTSS_COLOROP] != D3DTOP_DISABLE;
            if (enabled != d.gl.unitEnabled[u]) {
                d.ActiveUnit(u);
                if (enabled)
                    glEnable(GL_TEXTURE_2D);
                else
                    glDisable(GL_TEXTURE_2D);
                d.gl.unitEnabled[u] = enabled;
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

    static void SetCombine(GlDevice& d, GLuint u, DWORD op, DWORD arg1, DWORD arg2, bool alpha) {
        GLenum combine = GlCombineOp(op);
        GLenum source0 = GlCombineSource(op == D3DTOP_SELECTARG2 ? arg2 : arg1);
        GLenum source1 = GlCombineSource(arg2);
        // On unit 0 the previous result is the primary colour: one name for
        // both, so that passes using either leave the unit's state alone.
        if (u == 0) {
            if (source0 == GL_PREVIOUS) source0 = GL_PRIMARY_COLOR;
            if (source1 == GL_PREVIOUS) source1 = GL_PRIMARY_COLOR;
        }
        GLenum* shadowCombine = alpha ? &d.gl.combineAlpha[u] : &d.gl.combineRgb[u];
        GLenum* shadowSource = alpha ? d.gl.sourceAlpha[u] : d.gl.sourceRgb[u];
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

    static void Samplers(GlDevice& d) {
        // Filters and addressing are stage states in Direct3D: they live in a
        // sampler object per unit, overriding whatever texture is bound.
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            const DWORD* s = d.stageStates[u];
            GLenum minFilter = GlMinFilter(s[D3DTSS_MINFILTER], s[D3DTSS_MIPFILTER]);
            GLenum magFilter = GlMagFilter(s[D3DTSS_MAGFILTER]);
            GLenum wrapS = GlAddressMode(s[D3DTSS_ADDRESSU]);
            GLenum wrapT = GlAddressMode(s[D3DTSS_ADDRESSV]);
            if (minFilter != d.gl.minFilter[u]) {
                g_gl.SamplerParameteri(d.samplers[u], GL_TEXTURE_MIN_FILTER, (GLint)minFilter);
                d.gl.minFilter[u] = minFilter;
            }
            if (magFilter != d.gl.magFilter[u]) {
                g_gl.SamplerParameteri(d.samplers[u], GL_TEXTURE_MAG_FILTER, (GLint)magFilter);
                d.gl.magFilter[u] = magFilter;
            }
            if (wrapS != d.gl.wrapS[u]) {
                g_gl.SamplerParameteri(d.samplers[u], GL_TEXTURE_WRAP_S, (GLint)wrapS);
                d.gl.wrapS[u] = wrapS;
            }
            if (wrapT != d.gl.wrapT[u]) {
                g_gl.SamplerParameteri(d.samplers[u], GL_TEXTURE_WRAP_T, (GLint)wrapT);
                d.gl.wrapT[u] = wrapT;
            }
        }
    }

    static void Textures(GlDevice& d) {
        // A stage without a texture reads opaque white, as Direct3D 8 defines.
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            GLuint name = d.textures[u] ? d.textures[u]->Name() : d.whiteTexture;
            if (name != d.gl.boundTexture[u]) {
                d.ActiveUnit(u);
                glBindTexture(GL_TEXTURE_2D, name);
                d.gl.boundTexture[u] = name;
            }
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

    static void VertexArrays(GlDevice& d) {
        if (!d.stream || !d.layout.valid) return;
        const GlVertexLayout& l = d.layout;
        GLsizei stride = (GLsizei)d.streamStride;
        g_gl.BindBuffer(GL_ARRAY_BUFFER, d.stream->CurrentName());
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        ClientArray(GL_NORMAL_ARRAY, &d.gl.normalArray, l.hasNormal);
        if (l.hasNormal)
            glNormalPointer(GL_FLOAT, stride, reinterpret_cast<void*>((uintptr_t)l.normalOffset));
        else
            glNormal3f(0, 0, 0);  // no normal: Direct3D lights only the ambient part
        ClientArray(GL_COLOR_ARRAY, &d.gl.colorArray, l.hasDiffuse);
        if (l.hasDiffuse)  // D3DCOLOR is B, G, R, A in memory
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>((uintptr_t)l.diffuseOffset));
        else
            glColor4f(1, 1, 1, 1);  // no diffuse colour: opaque white
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            // Stage u reads coordinate set u (TEXCOORDINDEX keeps its default).
            bool on = u < l.texCoordSets;
            if (on || d.gl.texCoordArray[u]) {
                if (d.gl.clientUnit != u) {
                    g_gl.ClientActiveTexture(GL_TEXTURE0 + u);
                    d.gl.clientUnit = u;
                }
                ClientArray(GL_TEXTURE_COORD_ARRAY, &d.gl.texCoordArray[u], on);
                if (on)
                    glTexCoordPointer((GLint)l.texCoordSize[u], GL_FLOAT, stride,
                                      reinterpret_cast<void*>((uintptr_t)l.texCoordOffset[u]));
            }
        }
    }
};

namespace {

constexpr size_t kMostStatesInGroup = 8;

// The render states or the stage states a group lists in state_groups.h.
struct StateList {
    DWORD states[kMostStatesInGroup];
    size_t count;
};

template <typename... States>
constexpr StateList ListStates(States... states) {
    static_assert(sizeof...(states) <= kMostStatesInGroup, "a group lists more states than a StateList holds");
    return {{(DWORD)states...}, sizeof...(states)};
}

struct StateGroup {
    GlDevice::ApplyFunction apply;
    StateList renderStates;
    StateList stageStates;
};

// state_groups.h as data, in DirtyBit order: kStateGroups[bit] is group bit.
#define KORVALEN_GL_STATE_GROUP(group, renderStates, stageStates) \
    {GlDeviceApply::group, ListStates renderStates, ListStates stageStates},
constexpr StateGroup kStateGroups[] = {KORVALEN_GL_STATE_GROUPS(KORVALEN_GL_STATE_GROUP)};
#undef KORVALEN_GL_STATE_GROUP

static_assert(GlDevice::kDirtyLighting < GlDevice::kDirtyMaterial,
              "Lighting marks Material dirty, so Material must be applied after it");
static_assert(GlDevice::kDirtyLights < GlDevice::kDirtyModelview,
              "Lights marks Modelview dirty, so Modelview must be applied after it");

// State -> group, built from the table at compile time, with what the
// building found wrong.
template <size_t kStates>
struct GroupLookup {
    uint8_t group[kStates];
    bool listedTwice;
    bool outOfRange;
};

template <size_t kStates>
constexpr GroupLookup<kStates> BuildLookup(StateList StateGroup::*list) {
    GroupLookup<kStates> lookup = {};
    for (uint8_t& group : lookup.group) group = GlDevice::kNoGroup;
    for (size_t group = 0; group < GlDevice::kDirtyCount; ++group) {
        const StateList& states = kStateGroups[group].*list;
        for (size_t i = 0; i < states.count; ++i) {
            DWORD state = states.states[i];
            if (state >= kStates) {
                lookup.outOfRange = true;
                continue;
            }
            if (lookup.group[state] != GlDevice::kNoGroup) lookup.listedTwice = true;
            lookup.group[state] = (uint8_t)group;
        }
    }
    return lookup;
}

constexpr GroupLookup<GlDevice::kMaxRenderStates> kRenderStateGroups =
    BuildLookup<GlDevice::kMaxRenderStates>(&StateGroup::renderStates);
constexpr GroupLookup<GlDevice::kMaxStageStates> kStageStateGroups =
    BuildLookup<GlDevice::kMaxStageStates>(&StateGroup::stageStates);
static_assert(!kRenderStateGroups.listedTwice, "a render state listed twice in state_groups.h");
static_assert(!kRenderStateGroups.outOfRange, "a render state in state_groups.h beyond kMaxRenderStates");
static_assert(!kStageStateGroups.listedTwice, "a stage state listed twice in state_groups.h");
static_assert(!kStageStateGroups.outOfRange, "a stage state in state_groups.h beyond kMaxStageStates");

}  // namespace

uint8_t GlDevice::RenderStateGroup(DWORD state) { return kRenderStateGroups.group[state]; }

uint8_t GlDevice::StageStateGroup(DWORD type) { return kStageStateGroups.group[type]; }

void GlDevice::SetCap(GLenum cap, bool* shadow, bool on) {
    if (on != *shadow) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
        *shadow = on;
    }
}

void GlDevice::ActiveUnit(GLuint unit) {
    if (gl.activeUnit != unit) {
        g_gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.activeUnit = unit;
    }
}

void GlDevice::ApplyDirty() {
    // Lowest bit first; an apply function may mark a later group dirty.
    while (dirty) {
        int bit = __builtin_ctz(dirty);
        dirty &= ~(DirtyMask(1) << bit);
        kStateGroups[bit].apply(*this);
    }
}
