// The dirty groups of the Direct3D 8 core: the one table that the DirtyBit
// enum (d3d8_private.h), the apply order, the state-to-group lookups
// (state_apply.cpp) and each pipeline's apply functions are built from. Only
// names here; no code.
#pragma once

// X(group, (render states), (texture-stage states)): the pipeline's
// apply function of that name (its own, or the shared one for what is plain
// GL state) applies the group, and a change of any state listed marks it dirty. States
// in no group are recorded only. Groups without states are marked by the other
// Set* calls (transforms, material, lights, textures, vertex format, stream).
//
// A draw applies the dirty groups in this order. It matters where an apply
// function marks another group dirty: that group must come later, or it would
// be applied twice. The fixed-function pipeline's Lighting marks Material
// (colour material overwrote the diffuse colour) and its Lights marks
// Modelview (lights load the view matrix); ffp_pipeline.cpp checks both at
// compile time.
#define KORVALEN_D3D8_STATE_GROUPS(X)                                                                                 \
    X(Depth, (D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_ZWRITEENABLE), ())                                                    \
    X(Cull, (D3DRS_CULLMODE), ())                                                                                     \
    X(Fill, (D3DRS_FILLMODE), ())                                                                                     \
    X(Shade, (D3DRS_SHADEMODE), ())                                                                                   \
    X(Blend, (D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND), ())                                           \
    X(AlphaTest, (D3DRS_ALPHATESTENABLE), ())                                                                         \
    X(Fog, (D3DRS_FOGENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY), ()) \
    X(Lighting, (D3DRS_LIGHTING), ())                                                                                 \
    X(Ambient, (D3DRS_AMBIENT), ())                                                                                   \
    X(Material, (D3DRS_SPECULARENABLE), ())                                                                           \
    X(Lights, (), ())                                                                                                 \
    X(Modelview, (), ())                                                                                              \
    X(Projection, (), ())                                                                                             \
    X(Stages, (),                                                                                                     \
      (D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2))       \
    X(Samplers, (), (D3DTSS_ADDRESSU, D3DTSS_ADDRESSV, D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_MIPFILTER))         \
    X(Textures, (), ())                                                                                               \
    X(VertexArrays, (), ())
