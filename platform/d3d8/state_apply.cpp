// The state table of the Direct3D 8 core: state_groups.h made into the
// state-to-group lookups the Set* calls use, the draw-time pass over the dirty
// groups through the pipeline's apply functions, and the apply functions of
// what is plain GL state, which both pipelines share. The pipelines' own
// functions are ffp_pipeline.cpp and glsl_pipeline.cpp.
#include "platform/d3d8/d3d8_private.h"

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
    StateList renderStates;
    StateList stageStates;
};

// state_groups.h as data, in DirtyBit order: kStateGroups[bit] is group bit.
#define KORVALEN_D3D8_STATE_GROUP(group, renderStates, stageStates) {ListStates renderStates, ListStates stageStates},
constexpr StateGroup kStateGroups[] = {KORVALEN_D3D8_STATE_GROUPS(KORVALEN_D3D8_STATE_GROUP)};
#undef KORVALEN_D3D8_STATE_GROUP
static_assert(sizeof kStateGroups / sizeof kStateGroups[0] == D3d8Device::kDirtyCount, "a table row per dirty group");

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
    for (uint8_t& group : lookup.group) group = D3d8Device::kNoGroup;
    for (size_t group = 0; group < D3d8Device::kDirtyCount; ++group) {
        const StateList& states = kStateGroups[group].*list;
        for (size_t i = 0; i < states.count; ++i) {
            DWORD state = states.states[i];
            if (state >= kStates) {
                lookup.outOfRange = true;
                continue;
            }
            if (lookup.group[state] != D3d8Device::kNoGroup) lookup.listedTwice = true;
            lookup.group[state] = (uint8_t)group;
        }
    }
    return lookup;
}

constexpr GroupLookup<D3d8Device::kMaxRenderStates> kRenderStateGroups =
    BuildLookup<D3d8Device::kMaxRenderStates>(&StateGroup::renderStates);
constexpr GroupLookup<D3d8Device::kMaxStageStates> kStageStateGroups =
    BuildLookup<D3d8Device::kMaxStageStates>(&StateGroup::stageStates);
static_assert(!kRenderStateGroups.listedTwice, "a render state listed twice in state_groups.h");
static_assert(!kRenderStateGroups.outOfRange, "a render state in state_groups.h beyond kMaxRenderStates");
static_assert(!kStageStateGroups.listedTwice, "a stage state listed twice in state_groups.h");
static_assert(!kStageStateGroups.outOfRange, "a stage state in state_groups.h beyond kMaxStageStates");

}  // namespace

uint8_t D3d8Device::RenderStateGroup(DWORD state) { return kRenderStateGroups.group[state]; }

uint8_t D3d8Device::StageStateGroup(DWORD type) { return kStageStateGroups.group[type]; }

void D3d8Device::SetCap(GLenum cap, bool* shadow, bool on) {
    if (on != *shadow) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
        *shadow = on;
    }
}

void D3d8Device::ActiveUnit(GLuint unit) {
    if (gl.activeUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        gl.activeUnit = unit;
    }
}

void D3d8Device::ApplyDirty() {
    if (pipeline->prepare) pipeline->prepare(*this);
    // Lowest bit first; an apply function may mark a later group dirty.
    while (dirty) {
        int bit = __builtin_ctz(dirty);
        dirty &= ~(DirtyMask(1) << bit);
        pipeline->apply[bit](*this);
    }
}

// Each issues only the GL calls whose values differ from what GL already has.

static void SamplerParameter(GLuint sampler, GLenum name, GLenum value, GLenum* shadow) {
    if (value != *shadow) {
        glSamplerParameteri(sampler, name, (GLint)value);
        *shadow = value;
    }
}

void SharedApply::Depth(D3d8Device& d) {
    // ZENABLE FALSE turns off writes as well as the test, as in GL.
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

void SharedApply::Cull(D3d8Device& d) {
    GLenum face = GlCullFace(d.renderStates[D3DRS_CULLMODE]);
    d.SetCap(GL_CULL_FACE, &d.gl.cull, face != 0);
    if (face && face != d.gl.cullFace) {
        glCullFace(face);
        d.gl.cullFace = face;
    }
}

void SharedApply::Fill(D3d8Device& d) {
#ifdef KORVALEN_GLES
    // No polygon mode: the fill mode changes how the draws go out.
    d.gl.fillMode = D3d8FillMode(d.renderStates[D3DRS_FILLMODE]);
#else
    GLenum mode = GlPolygonMode(d.renderStates[D3DRS_FILLMODE]);
    if (mode != d.gl.polygonMode) {
        glPolygonMode(GL_FRONT_AND_BACK, mode);
        d.gl.polygonMode = mode;
    }
#endif
}

void SharedApply::Blend(D3d8Device& d) {
    const bool on = d.renderStates[D3DRS_ALPHABLENDENABLE] != FALSE;
    d.SetCap(GL_BLEND, &d.gl.blend, on);
    // The factors count only while GL blends: they are sent when it does.
    if (!on) return;
    GLenum src = GlBlendFactor(d.renderStates[D3DRS_SRCBLEND]);
    GLenum dst = GlBlendFactor(d.renderStates[D3DRS_DESTBLEND]);
    if (src != d.gl.blendSrc || dst != d.gl.blendDst) {
        glBlendFunc(src, dst);
        d.gl.blendSrc = src;
        d.gl.blendDst = dst;
    }
}

void SharedApply::Samplers(D3d8Device& d) {
    // Filters and addressing are stage states in Direct3D: they live in a
    // sampler object per unit, overriding whatever texture is bound.
    for (GLuint u = 0; u < d.stageUnits; ++u) {
        const DWORD* s = d.stageStates[u];
        SamplerParameter(d.samplers[u], GL_TEXTURE_MIN_FILTER, GlMinFilter(s[D3DTSS_MINFILTER], s[D3DTSS_MIPFILTER]),
                         &d.gl.minFilter[u]);
        SamplerParameter(d.samplers[u], GL_TEXTURE_MAG_FILTER, GlMagFilter(s[D3DTSS_MAGFILTER]), &d.gl.magFilter[u]);
        SamplerParameter(d.samplers[u], GL_TEXTURE_WRAP_S, GlAddressMode(s[D3DTSS_ADDRESSU]), &d.gl.wrapS[u]);
        SamplerParameter(d.samplers[u], GL_TEXTURE_WRAP_T, GlAddressMode(s[D3DTSS_ADDRESSV]), &d.gl.wrapT[u]);
    }
}

void SharedApply::Textures(D3d8Device& d) {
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
