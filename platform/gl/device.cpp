// IDirect3DDevice8 over OpenGL's fixed-function pipeline. Set* calls record
// Direct3D state and mark groups dirty; a draw applies the dirty groups from
// one table. Presentation and the back buffer are in swap_chain.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/d3d8_defaults.h"
#include "platform/gl/gl_private.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Starting value for the transform slots and the reference that IsIdentity compares against.
const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// Example: the word 0x3F800000 comes back as 1.0f. A numeric cast would instead give
// 1065353216.0f, so fog start, end and density have to pass through here before use.
float FloatBits(DWORD value) {
    // Float-valued render states arrive as their bit patterns.
    float f;
    // Copying the bytes avoids the undefined behaviour of reading a DWORD through a float pointer.
    memcpy(&f, &value, sizeof f);
    return f;
}

// Splits an A, R, G, B word into the R, G, B, A order OpenGL takes, scaling each byte to 0..1.
// Example: 0x80FF4000 gives red 1.0, green 64/255 = 0.251, blue 0 and alpha 128/255 = 0.502.
void ColorWordToFloats(D3DCOLOR color, float out[4]) {
    out[0] = (float)((color >> 16) & 0xFF) / 255.0f;
    out[1] = (float)((color >> 8) & 0xFF) / 255.0f;
    out[2] = (float)(color & 0xFF) / 255.0f;
    out[3] = (float)(color >> 24) / 255.0f;
}

void ColorValueToFloats(const D3DCOLORVALUE& color, float out[4]) {
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

// The comparison is bytewise, so a matrix holding -0.0 where kIdentity has 0.0 counts as
// different. That costs one multiplication in Modelview and does not change the picture.
bool IsIdentity(const D3DMATRIX& m) {
    return memcmp(&m, &kIdentity, sizeof m) == 0;
}

} // namespace

// The apply functions, one per dirty group; each issues only the GL calls
// whose values differ from what GL already has.
struct GlDeviceApply {
    // d.gl mirrors what the context currently holds, and the functions here follow one pattern:
    // translate the recorded Direct3D value, compare it with the mirror, send it and update the
    // mirror. A GL call that skips the mirror would make a later, needed change look redundant and
    // be dropped.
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
        // A zero face stands for no culling. The mirrored cullFace then keeps the last face really
        // sent, so going from a face to none and back to the same face toggles the capability
        // without repeating glCullFace.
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
        // glBlendFunc takes both factors at once, so a change to either sends the pair.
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
        // With fog off, the remaining values are not sent and the mirror still describes what GL
        // has. Turning fog on marks this group again, and values changed in the meantime are found
        // by the comparisons below.
        if (!on)
            return;
        if (mode != d.gl.fogMode) {
            glFogi(GL_FOG_MODE, (GLint)mode);
            d.gl.fogMode = mode;
        }
        float density = FloatBits(d.renderStates[D3DRS_FOGDENSITY]);
        float start = FloatBits(d.renderStates[D3DRS_FOGSTART]);
        float end = FloatBits(d.renderStates[D3DRS_FOGEND]);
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
        // The colour is mirrored as its packed word, which compares in one step. The zeroed mirror
        // agrees with OpenGL's initial fog colour, transparent black.
        if (color != d.gl.fogColor) {
            float rgba[4];
            ColorWordToFloats(color, rgba);
            glFogfv(GL_FOG_COLOR, rgba);
            d.gl.fogColor = color;
        }
    }

    // The result depends on the vertex layout as well as on D3DRS_LIGHTING, which is why
    // SetVertexShader marks this group when the presence of a diffuse colour changes. Example:
    // lighting on with a format without diffuse leaves colour material off, so the diffuse term
    // comes from SetMaterial.
    static void Lighting(GlDevice& d) {
        bool lighting = d.renderStates[D3DRS_LIGHTING] != FALSE;
        d.SetCap(GL_LIGHTING, &d.gl.lighting, lighting);
        // Direct3D takes the diffuse material from the vertex colour when the
        // vertex has one (COLORVERTEX TRUE, DIFFUSEMATERIALSOURCE COLOR1).
        bool colorMaterial = lighting && d.layout.valid && d.layout.hasDiffuse;
        if (colorMaterial != d.gl.colorMaterial) {
            d.SetCap(GL_COLOR_MATERIAL, &d.gl.colorMaterial, colorMaterial);
            // GL_COLOR_MATERIAL overwrote the material's diffuse colour.
            if (!colorMaterial)
                d.MarkDirty(GlDevice::kDirtyMaterial);
        }
    }

    static void Ambient(GlDevice& d) {
        DWORD ambient = d.renderStates[D3DRS_AMBIENT];
        if (ambient != d.gl.ambient) {
            float rgba[4];
            ColorWordToFloats(ambient, rgba);
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba);
            d.gl.ambient = ambient;
        }
    }

    // Nothing is mirrored here: all five material properties are sent each time the group is
    // dirty. While GL_COLOR_MATERIAL is on, OpenGL takes the diffuse colour from the vertices, so
    // the value sent here has no effect until Lighting switches it off and marks this group again.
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
        // OpenGL rejects an exponent outside 0..128 and keeps the old one, so Power is clamped:
        // 200 becomes 128 and -1 becomes 0.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(d.material.Power, 0.0f), 128.0f));
    }

    // Rewrites the parameters of the enabled lights whenever the group is dirty, because a change
    // of the view matrix moves them all in eye space even if no light was edited.
    static void Lights(GlDevice& d) {
        // Direct3D gives light positions and directions in world space and
        // lights in view space; OpenGL transforms a light by the modelview
        // matrix current when it is set: the view matrix alone.
        glLoadMatrixf(&d.view.m[0][0]);
        for (GLuint i = 0; i < GlDevice::kMaxLights; ++i) {
            GLenum light = GL_LIGHT0 + i;
            // A disabled light keeps its old parameters in GL. That is harmless to the result
            // because LightEnable marks this group when the light comes on, and its parameters are
            // then sent before SetCap enables it.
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
                    // Example: a light travelling along (0, 0, 1) is placed at (0, 0, -1, 0). The
                    // zero w makes it a direction, so the translation in the view matrix does not
                    // affect it.
                    glLightfv(light, GL_POSITION, position);
                    // A cutoff of 180 means no cone. It has to be written here because the same
                    // slot may have held a spot light before, and the attenuation values below are
                    // reset for the same reason.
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
                    // OpenGL divides by the attenuation polynomial, so three zeros would divide by
                    // zero. A constant term of 1 makes the light unattenuated instead.
                    if (a0 == 0 && a1 == 0 && a2 == 0)
                        a0 = 1.0f;
                    glLightf(light, GL_CONSTANT_ATTENUATION, a0);
                    glLightf(light, GL_LINEAR_ATTENUATION, a1);
                    glLightf(light, GL_QUADRATIC_ATTENUATION, a2);
                    if (l.Type == D3DLIGHT_SPOT) {
                        float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                        glLightfv(light, GL_SPOT_DIRECTION, direction);
                        // Phi is the full cone angle in radians and OpenGL wants half of it in
                        // degrees. Example: Phi = 1.5708 gives 0.7854 radians, which is 45
                        // degrees. The clamp keeps the value in 0..90, the range OpenGL accepts
                        // for a cone.
                        float cutoff = std::min(std::max(l.Phi * 0.5f * 57.29578f, 0.0f), 90.0f);
                        glLightf(light, GL_SPOT_CUTOFF, cutoff);
                        glLightf(light, GL_SPOT_EXPONENT, std::min(std::max(l.Falloff, 0.0f), 128.0f));
                    } else {
                        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
                    }
                }
            }
            // The enable follows the parameters, and the mirror in lightOn limits GL calls to
            // lights whose state flips.
            d.SetCap(light, &d.gl.lightOn[i], d.lightEnabled[i]);
        }
        // The view matrix loaded above has replaced the modelview matrix. Modelview comes later in
        // kApplyOrder, so this mark is served in the same ApplyDirty pass, before anything is
        // drawn.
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
        // The adjustment needs the back buffer's size and the depth range in force. zeroToOneDepth
        // must therefore agree with the glClipControl choice made in SetDefaults, or depths would
        // be mapped for the wrong clip volume.
        GlAdjustProjection(d.projection, d.swapChain.Width(), d.swapChain.Height(), d.zeroToOneDepth, m);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m);
        // GL_MODELVIEW is the resting matrix mode. Lights and Modelview load their matrices
        // without selecting a mode, so leaving GL_PROJECTION current would make them overwrite the
        // projection.
        glMatrixMode(GL_MODELVIEW);
    }

    static void Stages(GlDevice& d) {
        // A disabled colour operation ends the cascade: that stage and all after
        // it pass the current colour through, as an OpenGL unit with texturing
        // off does.
        bool enabled = true;
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            const DWORD* s = d.stageStates[u];
            // Once false, the flag stays false for the rest of the loop. Example: with stage 0
            // MODULATE, stage 1 DISABLE and stage 2 MODULATE, units 1 and 2 are both switched off,
            // though stage 2 has an operation of its own.
            enabled = enabled && s[D3DTSS_COLOROP] != D3DTOP_DISABLE;
            if (enabled != d.gl.unitEnabled[u]) {
                d.ActiveUnit(u);
                if (enabled)
                    glEnable(GL_TEXTURE_2D);
                else
                    glDisable(GL_TEXTURE_2D);
                d.gl.unitEnabled[u] = enabled;
            }
            // A unit that is off keeps its old combiner settings in both GL and the mirror.
            // Re-enabling the stage changes a colour operation, which marks this group, and the
            // differences are sent then.
            if (!enabled)
                continue;
            SetCombine(d, u, s[D3DTSS_COLOROP], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], false);
            DWORD alphaOp = s[D3DTSS_ALPHAOP];
            if (alphaOp == D3DTOP_DISABLE) // with colour on: the alpha passes through
                SetCombine(d, u, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, true);
            else
                SetCombine(d, u, alphaOp, s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], true);
        }
    }

    // Sets either the colour or the alpha half of one unit's combiner, comparing with that half's
    // own mirror. The unit is selected only when something differs, so an unchanged stage costs no
    // GL call.
    static void SetCombine(GlDevice& d, GLuint u, DWORD op, DWORD arg1, DWORD arg2, bool alpha) {
        GLenum combine = GlCombineOp(op);
        // The selected argument always goes into source 0, because source 1 is sent for
        // GL_MODULATE alone. Example: SELECTARG2 with arg1 = TEXTURE and arg2 = DIFFUSE puts the
        // diffuse source in slot 0.
        GLenum source0 = GlCombineSource(op == D3DTOP_SELECTARG2 ? arg2 : arg1);
        GLenum source1 = GlCombineSource(arg2);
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
            // Direct3D keeps the filter within a level and the filter between levels as two
            // states, while OpenGL has one combined minification value. A change to either state
            // can therefore alter this one setting.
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
            // The comparison is on GL names and not on texture objects, so the mirror must be
            // corrected whenever a name is bound or deleted elsewhere. BindTextureForUpload and
            // TextureDeleted do that.
            GLuint name = d.textures[u] ? d.textures[u]->Name() : d.whiteTexture;
            if (name != d.gl.boundTexture[u]) {
                d.ActiveUnit(u);
                glBindTexture(GL_TEXTURE_2D, name);
                d.gl.boundTexture[u] = name;
            }
        }
    }

    // For GL_TEXTURE_COORD_ARRAY the call acts on the client-active unit, so the caller has to
    // select that unit first and pass the matching element of texCoordArray.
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
        // Returning with the group's bit already cleared loses nothing: SetStreamSource and
        // SetVertexShader mark it again when they supply the missing half.
        if (!d.stream || !d.layout.valid)
            return;
        const GlVertexLayout& l = d.layout;
        GLsizei stride = (GLsizei)d.streamStride;
        // The gl*Pointer calls capture the buffer bound to GL_ARRAY_BUFFER at the moment they are
        // made, so the bind has to come first and their pointer arguments are byte offsets. If the
        // buffer's storage gets another name, all the pointers must be set again.
        g_gl.BindBuffer(GL_ARRAY_BUFFER, d.stream->CurrentName());
        // The offset is zero because a flexible vertex format begins with the position.
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        ClientArray(GL_NORMAL_ARRAY, &d.gl.normalArray, l.hasNormal);
        if (l.hasNormal)
            glNormalPointer(GL_FLOAT, stride, reinterpret_cast<void*>((uintptr_t)l.normalOffset));
        else
            glNormal3f(0, 0, 0); // no normal: Direct3D lights only the ambient part
        // After a draw with the colour array enabled, OpenGL leaves the current colour undefined.
        // The constant colour is therefore sent again whenever this group runs without a diffuse
        // component, and the normal above is treated alike.
        ClientArray(GL_COLOR_ARRAY, &d.gl.colorArray, l.hasDiffuse);
        if (l.hasDiffuse) // D3DCOLOR is B, G, R, A in memory
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>((uintptr_t)l.diffuseOffset));
        else
            glColor4f(1, 1, 1, 1); // no diffuse colour: opaque white
        for (GLuint u = 0; u < d.stageUnits; ++u) {
            // Stage u reads coordinate set u (TEXCOORDINDEX keeps its default).
            bool on = u < l.texCoordSets;
            // A unit is visited if it needs an array now or still has one enabled from an earlier
            // layout. Example: going from two coordinate sets to one visits unit 0 to set its
            // pointer and unit 1 to disable its array.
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

// Render states and the group that applies them. States outside the table are
// recorded only.
struct RenderStateApply {
    D3DRENDERSTATETYPE state;
    GlDevice::ApplyFunction apply;
};

// To make another state take effect, add a row here. Its function must also stand in kApplyOrder,
// because RenderStateGroups finds the dirty bit by looking the function up there; without a match
// the state is merely recorded.
const RenderStateApply kRenderStateTable[] = {
    {D3DRS_ZENABLE, GlDeviceApply::Depth},
    {D3DRS_ZFUNC, GlDeviceApply::Depth},
    {D3DRS_ZWRITEENABLE, GlDeviceApply::Depth},
    {D3DRS_CULLMODE, GlDeviceApply::Cull},
    {D3DRS_FILLMODE, GlDeviceApply::Fill},
    {D3DRS_SHADEMODE, GlDeviceApply::Shade},
    {D3DRS_ALPHABLENDENABLE, GlDeviceApply::Blend},
    {D3DRS_SRCBLEND, GlDeviceApply::Blend},
    {D3DRS_DESTBLEND, GlDeviceApply::Blend},
    {D3DRS_ALPHATESTENABLE, GlDeviceApply::AlphaTest},
    {D3DRS_FOGENABLE, GlDeviceApply::Fog},
    {D3DRS_FOGCOLOR, GlDeviceApply::Fog},
    {D3DRS_FOGTABLEMODE, GlDeviceApply::Fog},
    {D3DRS_FOGSTART, GlDeviceApply::Fog},
    {D3DRS_FOGEND, GlDeviceApply::Fog},
    {D3DRS_FOGDENSITY, GlDeviceApply::Fog},
    {D3DRS_LIGHTING, GlDeviceApply::Lighting},
    {D3DRS_AMBIENT, GlDeviceApply::Ambient},
    {D3DRS_SPECULARENABLE, GlDeviceApply::Material},
};

// The groups in the order a draw applies them (GlDevice::DirtyBit order):
// lighting before material (colour material), lights before the modelview
// matrix (they load the view matrix).
const GlDevice::ApplyFunction kApplyOrder[GlDevice::kDirtyCount] = {
    GlDeviceApply::Depth,      GlDeviceApply::Cull,         GlDeviceApply::Fill,     GlDeviceApply::Shade,
    GlDeviceApply::Blend,      GlDeviceApply::AlphaTest,    GlDeviceApply::Fog,      GlDeviceApply::Lighting,
    GlDeviceApply::Ambient,    GlDeviceApply::Material,     GlDeviceApply::Lights,   GlDeviceApply::Modelview,
    GlDeviceApply::Projection, GlDeviceApply::Stages,       GlDeviceApply::Samplers, GlDeviceApply::Textures,
    GlDeviceApply::VertexArrays,
};

// Marks a state that no apply function handles. It lies far above the dirty bit indexes, and since
// it fills a byte, memset can spread it over the table.
const uint8_t kNoGroup = 0xFF;

// Render state -> dirty bit, built once from the table.
const uint8_t* RenderStateGroups() {
    static uint8_t groups[GlDevice::kMaxRenderStates];
    // A function-local static is initialised once, on the first call, even if several threads
    // arrive together. Later calls just return the table.
    static bool built = [] {
        memset(groups, kNoGroup, sizeof groups);
        // Each state's function is matched with its position in kApplyOrder. Example: D3DRS_ZFUNC
        // and D3DRS_ZENABLE both name Depth, which stands first, so both map to bit 0.
        for (const RenderStateApply& entry : kRenderStateTable)
            for (uint8_t bit = 0; bit < GlDevice::kDirtyCount; ++bit)
                if (kApplyOrder[bit] == entry.apply)
                    groups[entry.state] = bit;
        return true;
    }();
    (void)built;
    return groups;
}

// Splits the stage states between the combiner group and the sampler group, so a filter change
// does not walk the combiners. Other types are stored without effect on drawing.
uint8_t StageStateGroup(DWORD type) {
    switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
        return GlDevice::kDirtyStages;
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
        return GlDevice::kDirtySamplers;
    default:
        return kNoGroup;
    }
}

} // namespace

// Puts members in a state the destructor can handle and makes no GL call. Whatever can fail is
// left to Init, and the destructor tells from the zeroed handles how far Init came.
GlDevice::GlDevice(GlDirect3D* d3d, HWND hwnd, SDL_Window* window)
    : refs(1), d3d(d3d), hwnd(hwnd), window(window), context(nullptr), windowed(true), fullScreenEntered(false),
      backBufferFormat(D3DFMT_UNKNOWN), frame(0), inScene(false), maxTextureSize(0), maxRenderbufferSize(0),
      stageUnits(0), zeroToOneDepth(false), viewIsIdentity(true), stream(nullptr), streamStride(0), fvf(0),
      dirty(0), whiteTexture(0) {
    // The device holds a reference on the Direct3D object for its whole life and gives it back as
    // the last step of the destructor.
    d3d->AddRef();
    memset(renderStates, 0, sizeof renderStates);
    memset(stageStates, 0, sizeof stageStates);
    memset(&material, 0, sizeof material);
    memset(lights, 0, sizeof lights);
    memset(lightEnabled, 0, sizeof lightEnabled);
    memset(lightDefined, 0, sizeof lightDefined);
    memset(textures, 0, sizeof textures);
    memset(&layout, 0, sizeof layout);
    // All zero also matches OpenGL's start for the mirrored capabilities, which are off, for the
    // active unit, which is 0, and for the clear colour. SetDefaults fills in the values that do
    // not start at zero.
    memset(&gl, 0, sizeof gl);
    memset(samplers, 0, sizeof samplers);
    world = view = projection = kIdentity;
    for (D3DMATRIX& m : textureMatrices)
        m = kIdentity;
    for (D3DMATRIX& m : extraWorlds)
        m = kIdentity;
}

GlDevice::~GlDevice() {
    // Once the window is gone its context can no longer be made current; the
    // context's deletion then frees the GL objects.
    bool windowAlive = context && SdlWindowFromHwnd(hwnd) == window;
    if (windowAlive)
        MakeCurrent();
    for (GlTexture*& texture : textures) {
        // Unbind drops the device's hold and deletes the texture if the application has already
        // released it. This happens while the context still exists and before the swap chain goes.
        if (texture)
            texture->Unbind();
        texture = nullptr;
    }
    if (stream)
        stream->Unbind();
    stream = nullptr;
    if (windowAlive) {
        fences.Destroy();
        swapChain.Destroy();
        // A non-zero first name shows that SetDefaults generated the samplers. After an Init that
        // failed before that point there is nothing to delete.
        if (samplers[0])
            g_gl.DeleteSamplers((GLsizei)stageUnits, samplers);
        if (whiteTexture)
            glDeleteTextures(1, &whiteTexture);
    }
    if (fullScreenEntered && SdlWindowFromHwnd(hwnd) == window)
        LeaveFullScreen();
    if (context) {
        // Detaches the context from the thread before it is deleted.
        if (windowAlive)
            SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    d3d->Release();
}

ULONG GlDevice::AddRef() {
    return ++refs;
}

ULONG GlDevice::Release() {
    // The count is kept in a local because the object may be gone by the time it is returned.
    ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

void GlDevice::MakeCurrent() {
    // SDL returns at once when this context is already current.
    SDL_GL_MakeCurrent(window, context);
}

// Checks the request, then creates the context, the swap chain, the full-screen mode and the
// default state, in that order. It works on a copy, so the caller's parameters are updated only on
// success. A failure can leave some steps done; the destructor undoes them.
HRESULT GlDevice::Init(D3DPRESENT_PARAMETERS* params) {
    D3DPRESENT_PARAMETERS p = *params;
    windowed = p.Windowed != FALSE;

    D3DDISPLAYMODE desktop;
    HRESULT result = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    if (FAILED(result))
        return result;
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    if (p.BackBufferCount > 1 || p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) {
        GlTrace("CreateDevice: %u back buffers, swap effect %d not supported", p.BackBufferCount, (int)p.SwapEffect);
        return D3DERR_INVALIDCALL;
    }
    if (windowed) {
        // A window takes its client size where none is given, and presents in
        // the desktop's format.
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(window, &w, &h);
            // Width and height are filled in separately, so a caller may fix one and take the
            // other from the window. A window without an area yields 0, which the size check below
            // rejects.
            if (p.BackBufferWidth == 0)
                p.BackBufferWidth = (UINT)std::max(w, 0);
            if (p.BackBufferHeight == 0)
                p.BackBufferHeight = (UINT)std::max(h, 0);
        }
        if (p.BackBufferFormat == D3DFMT_UNKNOWN)
            p.BackBufferFormat = desktop.Format;
        // A windowed back buffer may differ from the desktop in one way: having alpha where the
        // desktop has an unused byte, since the colour bits are the same.
        bool alphaOfDesktop = desktop.Format == D3DFMT_X8R8G8B8 && p.BackBufferFormat == D3DFMT_A8R8G8B8;
        if (p.BackBufferFormat != desktop.Format && !alphaOfDesktop) {
            GlTrace("CreateDevice: windowed back buffer format %d, desktop %d", (int)p.BackBufferFormat,
                    (int)desktop.Format);
            return D3DERR_INVALIDCALL;
        }
        if (p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT || p.FullScreen_RefreshRateInHz != 0)
            return D3DERR_INVALIDCALL;
    } else {
        UINT interval = p.FullScreen_PresentationInterval;
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
            interval != D3DPRESENT_INTERVAL_IMMEDIATE) {
            GlTraceUnhandled("presentation interval", interval);
            return D3DERR_INVALIDCALL;
        }
    }
    // Zero, or a negative setting turned into a huge UINT: no such buffer.
    // The GL limits are checked once the context exists.
    const UINT kLargest = 1u << 16;
    // Example: -1 stored in a UINT is 4294967295 and fails here, while 65536 passes and is left to
    // CreateContext. The bound also lets later code cast the sizes to signed integers without
    // overflow.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > kLargest ||
        p.BackBufferHeight > kLargest) {
        GlTrace("CreateDevice: back buffer %u x %u", p.BackBufferWidth, p.BackBufferHeight);
        return D3DERR_INVALIDCALL;
    }
    if (!GlColorBufferFormat(p.BackBufferFormat))
        return D3DERR_INVALIDCALL;
    if (p.EnableAutoDepthStencil && !GlDepthBufferFormat(p.AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    DWORD multisample = (DWORD)p.MultiSampleType;
    // Direct3D 8 names multisample types 2 to 16, with 0 for none, so 1 and anything above 16 are
    // refused. Example: type 4 passes with the DISCARD swap effect and fails with COPY.
    if (multisample == 1 || multisample > 16 ||
        (multisample != 0 && p.SwapEffect != D3DSWAPEFFECT_DISCARD)) {
        GlTrace("CreateDevice: multisample type %lu with swap effect %d", (unsigned long)multisample,
                (int)p.SwapEffect);
        return D3DERR_INVALIDCALL;
    }
    backBufferFormat = p.BackBufferFormat;

    GLsizei samples = 0;
    // The swap chain and the default state below both make GL calls, so the context has to exist
    // first. It also reports the sample count that the swap chain is to use.
    if (!CreateContext(p, &samples))
        return D3DERR_NOTAVAILABLE;
    result = swapChain.Create(window, p, samples);
    if (FAILED(result))
        return result;
    // Coming after the context and the swap chain, this step leaves the display mode untouched if
    // either of them fails.
    if (!windowed && !EnterFullScreen(p))
        return D3DERR_NOTAVAILABLE;

    // Windowed presentation never waits for the retrace; full screen waits
    // only when asked to.
    int interval = !windowed && p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0;
    // A refused interval is traced and otherwise ignored, so a driver that overrides the setting
    // does not make device creation fail.
    int set = SDL_GL_SetSwapInterval(interval);
    GlTrace("swap interval: requested %d, got %d%s%s", interval, SDL_GL_GetSwapInterval(), set ? " - " : "",
            set ? SDL_GetError() : "");

    SetDefaults(p);
    GL_CHECK("CreateDevice");
    *params = p;
    return D3D_OK;
}

bool GlDevice::CreateContext(const D3DPRESENT_PARAMETERS& p, GLsizei* samples) {
    // Only the context's version and profile are asked for: the attributes of
    // the window's own framebuffer were fixed with its visual, and the back
    // buffer is a framebuffer object of ours anyway.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    // SDL also makes the new context current on this thread, which GlLoadFunctions and the queries
    // below rely on.
    context = SDL_GL_CreateContext(window);
    if (!context) {
        GlTrace("CreateDevice: no OpenGL context: %s", SDL_GetError());
        return false;
    }
    if (!GlLoadFunctions())
        return false;
    int version = GlVersion();
    GlTrace("OpenGL %s, %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The version is held as major * 10 + minor. Example: 4.2 is 42 and passes only with the
    // buffer storage extension, 4.4 is 44 and passes without it, and 3.2 is refused in either
    // case.
    if (version < 33 || (version < 44 && !GlHasExtension("GL_ARB_buffer_storage"))) {
        GlTrace("CreateDevice: OpenGL 3.3 with buffer storage needed, got %d.%d", version / 10, version % 10);
        return false;
    }
    GLint maxViewport[2] = {0, 0}, maxUnits = 0, maxSamples = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &maxUnits);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At least one unit is used and at most kMaxStages. Stages at or beyond stageUnits are still
    // recorded by the Set calls but have no unit to act on.
    stageUnits = (GLuint)std::min<GLint>(std::max<GLint>(maxUnits, 1), (GLint)kMaxStages);
    // The back buffer has to fit both as a renderbuffer and as a viewport, so the smallest of the
    // three limits decides.
    GLint largest = std::min(maxRenderbufferSize, std::min(maxViewport[0], maxViewport[1]));
    if ((GLint)p.BackBufferWidth > largest || (GLint)p.BackBufferHeight > largest) {
        GlTrace("CreateDevice: back buffer %u x %u beyond the largest %d", p.BackBufferWidth, p.BackBufferHeight,
                largest);
        return false;
    }

    // Direct3D's multisample types are sample counts; a count the colour and
    // depth formats do not both offer fails, as on a device without it.
    DWORD requested = (DWORD)p.MultiSampleType;
    *samples = 0;
    if (requested) {
        // The general limit comes first. Where the per-format query is unavailable, this is the
        // whole test.
        bool offered = (GLint)requested <= maxSamples;
        if (offered && g_gl.GetInternalformativ) {
            GLenum formats[2] = {GlColorBufferFormat(p.BackBufferFormat),
                                 p.EnableAutoDepthStencil ? GlDepthBufferFormat(p.AutoDepthStencilFormat) : 0};
            for (GLenum format : formats) {
                // Without an automatic depth buffer the second entry is 0 and has no sample counts
                // to ask about.
                if (!format)
                    continue;
                GLint count = 0, counts[32];
                g_gl.GetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &count);
                // Keeps the reply within the counts array. Example: if a format offers 8, 4 and 2
                // samples, a request for 4 is found, while a request for 3 reaches the end of the
                // list and turns offered false.
                count = std::min(count, 32);
                g_gl.GetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, count, counts);
                offered = offered && std::find(counts, counts + count, (GLint)requested) != counts + count;
            }
        }
        GlTrace("multisample: requested %lu samples, %s (most %d)", (unsigned long)requested,
                offered ? "offered" : "not offered", maxSamples);
        if (!offered)
            return false;
        *samples = (GLsizei)requested;
    }
    // This one flag steers both the glClipControl call in SetDefaults and the matrix built in
    // Projection, so the two cannot disagree about the depth range.
    zeroToOneDepth = g_gl.ClipControl != nullptr;
    return true;
}

bool GlDevice::EnterFullScreen(const D3DPRESENT_PARAMETERS& p) {
    // The display mode of the back buffer's size where the display has one;
    // otherwise the display keeps its mode and Present scales the back buffer
    // into it with black bars.
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0)
        display = 0;
    SDL_DisplayMode mode, chosen;
    // Until this is true, chosen has no value and must not be read.
    bool found = false;
    int wantBits = p.BackBufferFormat == D3DFMT_R5G6B5 ? 16 : 32;
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        if (mode.w != (int)p.BackBufferWidth || mode.h != (int)p.BackBufferHeight)
            continue;
        // Depths are sorted into two classes because SDL reports 24 bits for a format that stores
        // 8 bits per channel in a 32-bit pixel.
        int bits = (int)SDL_BITSPERPIXEL(mode.format) == 16 ? 16 : 32;
        bool better = !found || (bits == wantBits && (int)SDL_BITSPERPIXEL(chosen.format) != wantBits) ||
                      (p.FullScreen_RefreshRateInHz && mode.refresh_rate == (int)p.FullScreen_RefreshRateInHz);
        if (better) {
            chosen = mode;
            found = true;
        }
    }
    // With no mode of the right size, the desktop's mode is used. Failure to obtain even that ends
    // the attempt.
    if (!found && SDL_GetDesktopDisplayMode(display, &chosen) != 0) {
        GlTrace("full screen: %s", SDL_GetError());
        return false;
    }
    // If either call fails, the window is put back to windowed state. fullScreenEntered stays
    // false in that case, so the destructor will not try to leave full screen.
    if (SDL_SetWindowDisplayMode(window, &chosen) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        GlTrace("full screen: %s", SDL_GetError());
        SDL_SetWindowFullscreen(window, 0);
        return false;
    }
    fullScreenEntered = true;
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(display, &current) == 0)
        GlTrace("display mode: requested %u x %u @ %u, got %d x %d @ %d %s (%s)", p.BackBufferWidth,
                p.BackBufferHeight, p.FullScreen_RefreshRateInHz, current.w, current.h, current.refresh_rate,
                SDL_GetPixelFormatName(current.format), found ? "exact" : "scaled to fit");
    return true;
}

void GlDevice::LeaveFullScreen() {
    // Leaving SDL's exclusive full screen puts the desktop's mode back.
    SDL_SetWindowFullscreen(window, 0);
    fullScreenEntered = false;
}

// Capabilities with a mirror must be switched through here. GL_SCISSOR_TEST and GL_DITHER have
// none and are set directly by Clear and SetDefaults.
void GlDevice::SetCap(GLenum cap, bool* shadow, bool on) {
    if (on != *shadow) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
        *shadow = on;
    }
}

// The mirror starts at 0, the same as OpenGL's active unit. Texture environment calls and 2D binds
// act on the active unit, so callers select it just before them.
void GlDevice::ActiveUnit(GLuint unit) {
    if (gl.activeUnit != unit) {
        g_gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.activeUnit = unit;
    }
}

// Runs once, on a fresh context: the mirror values written here are OpenGL's own initial ones and
// would be false for a context already in use.
void GlDevice::SetDefaults(const D3DPRESENT_PARAMETERS& p) {
    SetDirect3D8DefaultStates(renderStates, stageStates, p.EnableAutoDepthStencil != FALSE);

    // What OpenGL starts with, so the first draw sends only differences.
    gl.depthMask = true;
    gl.depthFunc = GL_LESS;
    gl.cullFace = GL_BACK;
    gl.polygonMode = GL_FILL;
    gl.shadeModel = GL_SMOOTH;
    gl.blendSrc = GL_ONE;
    gl.blendDst = GL_ZERO;
    gl.fogMode = GL_EXP;
    gl.fogDensity = 1.0f;
    gl.fogStart = 0.0f;
    gl.fogEnd = 1.0f;
    gl.clearDepth = 1.0f;
    for (GLuint u = 0; u < kMaxStages; ++u) {
        gl.combineRgb[u] = gl.combineAlpha[u] = GL_MODULATE;
        gl.sourceRgb[u][0] = gl.sourceAlpha[u][0] = GL_TEXTURE;
        gl.sourceRgb[u][1] = gl.sourceAlpha[u][1] = GL_PREVIOUS;
        gl.minFilter[u] = GL_NEAREST_MIPMAP_LINEAR;
        gl.magFilter[u] = GL_LINEAR;
        gl.wrapS[u] = gl.wrapT[u] = GL_REPEAT;
    }

    // Fixed settings where OpenGL's defaults are not Direct3D's.
    glDisable(GL_DITHER);                  // D3DRS_DITHERENABLE FALSE
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE); // D3DRS_LOCALVIEWER TRUE
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR); // specular after texturing
    static const float kBlack[4] = {0, 0, 0, 0};
    // OpenGL starts with an ambient of 0.2 per channel, while the mirror starts at 0. Without this
    // call, Ambient would see no difference for a recorded 0 and leave the scene too bright.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kBlack); // D3DRS_AMBIENT 0
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glAlphaFunc(GL_ALWAYS, 0.0f); // D3DRS_ALPHAFUNC ALWAYS, ALPHAREF 0
    glHint(GL_FOG_HINT, GL_NICEST);
    // Takes the fog distance from the fragment's depth, so vertices need no fog coordinate.
    glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
    g_gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION); // flat shading takes a triangle's first vertex
    if (zeroToOneDepth)
        g_gl.ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // Rows may then start at any byte. With the default alignment of 4, a row of three 16-bit
    // pixels would be taken as 8 bytes long instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Positions are present in each accepted draw, so this array stays on and has no mirror.
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 0);
    // Establishes the matrix mode that the apply functions expect to find.
    glMatrixMode(GL_MODELVIEW);

    g_gl.GenSamplers((GLsizei)stageUnits, samplers);
    for (GLuint u = 0; u < stageUnits; ++u) {
        ActiveUnit(u);
        // The combiner mode is set per unit, once. SetCombine's settings have no effect in any
        // other environment mode. Sampler binds take the unit as an argument and do not depend on
        // the active one.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        g_gl.BindSampler(u, samplers[u]);
    }
    static const BYTE kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    glGenTextures(1, &whiteTexture);
    BindTextureForUpload(whiteTexture);
    // Limits the texture to its single level. Otherwise a mipmapping filter in the sampler would
    // find the other levels missing and treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, kWhite);

    // Sets one bit per group, so the first draw runs every apply function and compares the
    // recorded Direct3D defaults with the mirror.
    dirty = (1u << kDirtyCount) - 1;
}

HRESULT GlDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode)
        return D3DERR_INVALIDCALL;
    SDL_Rect bounds;
    DisplayBounds(&bounds, mode);
    return D3D_OK;
}

void GlDevice::DisplayBounds(SDL_Rect* bounds, D3DDISPLAYMODE* mode) {
    // The whole display the window is on: the desktop when windowed, the mode
    // in force in full screen.
    int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode current;
    // Zeroes the mode so that a failed query yields a size of 0 instead of stray values.
    memset(&current, 0, sizeof current);
    if (windowed)
        SDL_GetDesktopDisplayMode(display, &current);
    else
        SDL_GetCurrentDisplayMode(display, &current);
    if (SDL_GetDisplayBounds(display, bounds) != 0)
        *bounds = {0, 0, current.w, current.h};
    // The size comes from the display mode even when the bounds were obtained, so the rectangle
    // and the reported mode agree. The bounds then supply just the display's position on the
    // desktop.
    bounds->w = current.w;
    bounds->h = current.h;
    mode->Width = (UINT)current.w;
    mode->Height = (UINT)current.h;
    mode->RefreshRate = (UINT)current.refresh_rate;
    // A windowed device reports the desktop's format, translated from its bit depth. A full-screen
    // device reports the format it was created with.
    mode->Format = windowed ? GlDisplayFormat((int)SDL_BITSPERPIXEL(current.format)) : backBufferFormat;
}

HRESULT GlDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                          const RGNDATA* dirtyRegion) {
    (void)dirtyRegion; // a hint only, as in Direct3D 8
    if (destWindowOverride && destWindowOverride != hwnd) {
        GlTrace("Present: another window is not supported");
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = swapChain.Present(sourceRect, destRect);
    if (FAILED(result))
        return result;
    // The fence closes the frame number that DrawPrimitive passed to MarkDrawn for this frame's
    // draws, so the counter may move on only afterwards. A failed present returns earlier and
    // leaves the number as it was.
    fences.EndFrame(frame);
    ++frame;
    GL_CHECK("Present");
    return D3D_OK;
}

HRESULT GlDevice::GetFrontBuffer(IDirect3DSurface8* destSurface) {
    GlSurface* surface = static_cast<GlSurface*>(destSurface);
    if (!surface || surface->Device() != this)
        return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE mode;
    SDL_Rect bounds;
    DisplayBounds(&bounds, &mode);
    // The destination has to cover the whole display in 32-bit format, not just the window. The
    // offsets below depend on this: 4 bytes per pixel and rows of mode.Width pixels.
    if (surface->Format() != D3DFMT_A8R8G8B8 || surface->Width() != mode.Width || surface->Height() != mode.Height)
        return D3DERR_INVALIDCALL;
    BYTE* bits = surface->Bits();
    UINT pitch = surface->Pitch();
    int width = (int)mode.Width, height = (int)mode.Height;

    // Behind the frame: the desktop where the window system lets us read it,
    // else black; in full screen, the black bars.
    if (!windowed || !GlReadDesktop(window, bounds, bits, pitch))
        for (int y = 0; y < height; ++y)
            memset(bits + (size_t)y * pitch, 0, (size_t)width * 4);

    int x = 0, y = 0, w = 0, h = 0;
    if (windowed) {
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        // SDL gives positions on the whole desktop, and the surface holds one display. Example: a
        // window at x = 2000 on a display starting at 1920 lands at column 80.
        x -= bounds.x;
        y -= bounds.y;
    } else {
        swapChain.PresentRect(width, height, &x, &y, &w, &h);
    }
    MakeCurrent();
    if (w > 0 && h > 0) {
        // A window wholly on the display is read straight into its place in the surface, with the
        // surface's pitch carrying each row to the next.
        if (x >= 0 && y >= 0 && x + w <= width && y + h <= height) {
            if (!swapChain.ReadFront(w, h, bits + (size_t)y * pitch + (size_t)x * 4, pitch))
                return D3DERR_NOTAVAILABLE;
        } else {
            // The window lies partly off the display: read it whole, copy what shows.
            std::vector<BYTE> frame((size_t)w * h * 4);
            if (!swapChain.ReadFront(w, h, frame.data(), (UINT)w * 4))
                return D3DERR_NOTAVAILABLE;
            for (int row = std::max(0, -y); row < h && y + row < height; ++row) {
                // first and last bound the visible columns in window coordinates. Example: with a
                // display 1024 wide, a window 200 wide at x = -50 copies columns 50 to 199 to the
                // left edge; at x = 900 it copies columns 0 to 123.
                int first = std::max(0, -x), last = std::min(w, width - x);
                if (first < last)
                    memcpy(bits + (size_t)(y + row) * pitch + (size_t)(x + first) * 4,
                           frame.data() + ((size_t)row * w + first) * 4, (size_t)(last - first) * 4);
            }
        }
    }
    // Sets alpha to opaque over the whole image, since the fourth byte of pixels read from the
    // desktop or zeroed above need not hold a useful value.
    for (int row = 0; row < height; ++row) {
        BYTE* pixel = bits + (size_t)row * pitch;
        for (int i = 0; i < width; ++i)
            pixel[4 * i + 3] = 0xFF;
    }
    GL_CHECK("GetFrontBuffer");
    return D3D_OK;
}

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture8** texture) {
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    MakeCurrent();
    GlTexture* created = new (std::nothrow) GlTexture(this, width, height, levels, usage, format, pool);
    if (!created)
        return E_OUTOFMEMORY;
    // The object starts with one reference, so on failure a single Release destroys it. The
    // caller's pointer was cleared at the start and is filled in only once Init has succeeded.
    HRESULT result = created->Init();
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** vertexBuffer) {
    (void)usage; // DYNAMIC or not, every buffer takes discard locks
    if (!vertexBuffer)
        return D3DERR_INVALIDCALL;
    *vertexBuffer = nullptr;
    if (length == 0 || pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    // An FVF of zero means the layout is not declared and skips the check. Otherwise the format
    // must be parseable and the buffer must hold at least one vertex of it.
    if (fvf) {
        GlVertexLayout l = GlParseFvf(fvf);
        if (!l.valid || length < l.size)
            return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    GlVertexBuffer* created = new (std::nothrow) GlVertexBuffer(this, length);
    if (!created)
        return E_OUTOFMEMORY;
    if (!created->Init()) {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *vertexBuffer = created;
    return D3D_OK;
}

HRESULT GlDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    GlSurface* created = new (std::nothrow) GlSurface(this, width, height, format);
    if (!created)
        return E_OUTOFMEMORY;
    HRESULT result = created->Init();
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    *surface = created;
    return D3D_OK;
}

HRESULT GlDevice::UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destinationTexture) {
    // IDirect3DTexture8 is the only texture type there is here.
    GlTexture* source = sourceTexture ? static_cast<GlTexture*>(static_cast<IDirect3DTexture8*>(sourceTexture)) : nullptr;
    GlTexture* destination =
        destinationTexture ? static_cast<GlTexture*>(static_cast<IDirect3DTexture8*>(destinationTexture)) : nullptr;
    // Resources of another device are refused, since their contents belong to that device's
    // context.
    if (!source || !destination || source->Device() != this || destination->Device() != this)
        return D3DERR_INVALIDCALL;
    return destination->UpdateFrom(*source);
}

// Guards the pairing alone: a second BeginScene or an unmatched EndScene fails, but DrawPrimitive
// does not look at the flag.
HRESULT GlDevice::BeginScene() {
    if (inScene)
        return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!inScene)
        return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    // Refuses a count without rectangles, an empty flag set and unknown flag bits. A count of 0
    // clears the whole target, even if a rectangle pointer is given.
    if ((count && !rects) || !flags || (flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    bool hasStencil = false;
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
        if (!swapChain.HasDepth())
            return D3DERR_INVALIDCALL;
        hasStencil = swapChain.HasStencil();
        if ((flags & D3DCLEAR_STENCIL) && !hasStencil)
            return D3DERR_INVALIDCALL;
    }
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        if (color != gl.clearColor) {
            float rgba[4];
            ColorWordToFloats(color, rgba);
            glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
            gl.clearColor = color;
        }
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        // Clamped before the comparison, so the mirror holds the value GL really uses and two
        // out-of-range values such as 2 and 3 do not cause a second call.
        z = std::min(std::max(z, 0.0f), 1.0f);
        if (z != gl.clearDepth) {
            glClearDepth(z);
            gl.clearDepth = z;
        }
        // Direct3D clears depth whatever ZWRITEENABLE says; OpenGL honours the
        // depth mask.
        if (!gl.depthMask)
            glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil((GLint)stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (count == 0) {
        glClear(mask);
    } else {
        // Rectangles are in screen space, y down; the scissor's y points up.
        int w = swapChain.Width(), h = swapChain.Height();
        glEnable(GL_SCISSOR_TEST);
        for (DWORD i = 0; i < count; ++i) {
            LONG x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
            LONG x2 = std::min<LONG>(rects[i].x2, w), y2 = std::min<LONG>(rects[i].y2, h);
            if (x1 >= x2 || y1 >= y2)
                continue;
            // Example: on a back buffer 480 high, a rectangle from y = 10 to y = 110 becomes a
            // scissor at y = 370 with height 100. Rectangles are clipped to the buffer first, and
            // those left empty are skipped.
            glScissor(x1, h - y2, x2 - x1, y2 - y1);
            glClear(mask);
        }
        // The scissor test is off between calls. The count of 0 case above depends on that to
        // reach the whole buffer.
        glDisable(GL_SCISSOR_TEST);
    }
    if ((flags & D3DCLEAR_ZBUFFER) && !gl.depthMask)
        glDepthMask(GL_FALSE);
    GL_CHECK("Clear");
    return D3D_OK;
}

// Maps a transform state to its storage, or null for one not supported, and so gives SetTransform
// and GetTransform the same set of valid states.
D3DMATRIX* GlDevice::TransformSlot(D3DTRANSFORMSTATETYPE state) {
    DWORD s = (DWORD)state;
    if (s == D3DTS_VIEW)
        return &view;
    if (s == D3DTS_PROJECTION)
        return &projection;
    if (s >= D3DTS_TEXTURE0 && s < D3DTS_TEXTURE0 + 8)
        return &textureMatrices[s - D3DTS_TEXTURE0];
    if (s == D3DTS_WORLD)
        return &world;
    // World matrix 0 lives in world, so the extra ones are shifted by one: D3DTS_WORLD + 1 uses
    // extraWorlds[0] and + 3 uses extraWorlds[2].
    if (s > D3DTS_WORLD && s <= D3DTS_WORLD + 3) // D3DTS_WORLDMATRIX(1..3), for vertex blending
        return &extraWorlds[s - D3DTS_WORLD - 1];
    return nullptr;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state);
    if (!slot || !matrix)
        return D3DERR_INVALIDCALL;
    // Setting the same matrix again marks nothing, which spares the lights and matrices from being
    // sent again at the next draw.
    if (memcmp(slot, matrix, sizeof *slot) == 0)
        return D3D_OK;
    *slot = *matrix;
    switch ((DWORD)state) {
    case D3DTS_WORLD:
        MarkDirty(kDirtyModelview);
        break;
    case D3DTS_VIEW:
        viewIsIdentity = IsIdentity(view);
        MarkDirty(kDirtyModelview);
        // Lights are stored in eye space by OpenGL, so a new view requires sending them again,
        // whereas a new world matrix does not.
        MarkDirty(kDirtyLights);
        break;
    case D3DTS_PROJECTION:
        MarkDirty(kDirtyProjection);
        break;
    default:
        // Texture matrices stay off (TEXTURETRANSFORMFLAGS DISABLE) and vertex
        // blending is off: recorded only.
        break;
    }
    return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state);
    if (!slot || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL8* newMaterial) {
    if (!newMaterial)
        return D3DERR_INVALIDCALL;
    material = *newMaterial;
    MarkDirty(kDirtyMaterial);
    return D3D_OK;
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    // OpenGL has eight lights; Direct3D 8 devices of the time had as many.
    if (!light || index >= kMaxLights)
        return D3DERR_INVALIDCALL;
    // Rejecting unknown types here lets Lights treat whatever is neither directional nor spot as a
    // point light.
    if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (light->Type == D3DLIGHT_SPOT)
        GlTraceUnhandled("spot light approximated, index", index);
    lights[index] = *light;
    lightDefined[index] = true;
    // The group is marked even if the light is disabled; Lights will then skip its parameters.
    MarkDirty(kDirtyLights);
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable) {
    if (index >= kMaxLights)
        return D3DERR_INVALIDCALL;
    // This also happens when the first call for the index disables the light. Once defined, the
    // light keeps its values and a later enable does not reset them.
    if (!lightDefined[index]) {
        // Enabling a light never set creates Direct3D's default light: white,
        // directional, shining along +z.
        D3DLIGHT8& l = lights[index];
        memset(&l, 0, sizeof l);
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = {0.0f, 0.0f, 1.0f};
        lightDefined[index] = true;
    }
    bool on = enable != FALSE;
    if (on != lightEnabled[index]) {
        lightEnabled[index] = on;
        MarkDirty(kDirtyLights);
    }
    return D3D_OK;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    DWORD s = (DWORD)state;
    if (s >= kMaxRenderStates)
        return D3DERR_INVALIDCALL;
    // Unchanged values return before any group is marked. This is the cheap path for callers that
    // set the same states for each object.
    if (renderStates[s] == value)
        return D3D_OK;
    // The raw value is stored without validation; its translation to OpenGL waits until the group
    // is applied.
    renderStates[s] = value;
    uint8_t group = RenderStateGroups()[s];
    if (group != kNoGroup)
        MarkDirty((DirtyBit)group);
    else
        GlTraceUnhandled("render state (recorded only)", s);
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kMaxStages)
        return D3DERR_INVALIDCALL;
    // IDirect3DTexture8 is the only texture type there is here.
    GlTexture* newTexture = texture ? static_cast<GlTexture*>(static_cast<IDirect3DTexture8*>(texture)) : nullptr;
    // A system-memory texture is only a source for UpdateTexture, never drawn from.
    if (newTexture && (newTexture->Device() != this || newTexture->Pool() == D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    if (newTexture == textures[stage])
        return D3D_OK;
    // Bind keeps the texture alive while it is set on the stage, even if the application releases
    // its last reference. Unbind below may delete the old texture for that reason, so it is not
    // used after that call.
    if (newTexture)
        newTexture->Bind();
    if (textures[stage])
        textures[stage]->Unbind();
    textures[stage] = newTexture;
    MarkDirty(kDirtyTextures);
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    DWORD t = (DWORD)type;
    if (stage >= kMaxStages || t >= kMaxStageStates)
        return D3DERR_INVALIDCALL;
    if (stageStates[stage][t] == value)
        return D3D_OK;
    stageStates[stage][t] = value;
    uint8_t group = StageStateGroup(t);
    if (group != kNoGroup)
        MarkDirty((DirtyBit)group);
    else
        GlTraceUnhandled("texture stage state (recorded only)", t);
    return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(DWORD handle) {
    // Only flexible vertex formats: programmable shaders are not supported.
    if (handle == fvf && layout.valid)
        return D3D_OK;
    GlVertexLayout parsed = GlParseFvf(handle);
    if (!parsed.valid)
        return D3DERR_INVALIDCALL;
    // Lighting depends on whether the vertices carry a colour, so the first valid layout and any
    // change in that respect mark it. Switching between two formats that both have a diffuse
    // colour marks the vertex arrays alone.
    bool diffuseChanged = parsed.hasDiffuse != layout.hasDiffuse || !layout.valid;
    fvf = handle;
    layout = parsed;
    MarkDirty(kDirtyVertexArrays);
    if (diffuseChanged)
        MarkDirty(kDirtyLighting);
    return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) {
    if (streamNumber != 0)
        return D3DERR_INVALIDCALL;
    GlVertexBuffer* buffer = static_cast<GlVertexBuffer*>(streamData);
    if (buffer && buffer->Device() != this)
        return D3DERR_INVALIDCALL;
    if (buffer == stream && stride == streamStride)
        return D3D_OK;
    if (buffer != stream) {
        if (buffer)
            buffer->Bind();
        if (stream)
            stream->Unbind();
        stream = buffer;
    }
    // The stride is not checked against the vertex format here, because the two may be set in
    // either order. DrawPrimitive compares them once both are known.
    streamStride = stride;
    MarkDirty(kDirtyVertexArrays);
    return D3D_OK;
}

// For a buffer whose GL storage has changed: if it is the current stream, the vertex pointers
// still refer to the old storage and are set again at the next draw.
void GlDevice::StreamStorageMoved(GlVertexBuffer* buffer) {
    if (buffer == stream)
        MarkDirty(kDirtyVertexArrays);
}

// Uploads go through unit 0 and displace whatever was bound there. Updating the mirror and marking
// the textures makes the next draw put the stage's own texture back.
void GlDevice::BindTextureForUpload(GLuint name) {
    ActiveUnit(0);
    glBindTexture(GL_TEXTURE_2D, name);
    gl.boundTexture[0] = name;
    MarkDirty(kDirtyTextures);
}

void GlDevice::TextureDeleted(GLuint name) {
    // OpenGL unbinds a deleted texture and may hand its name out again.
    for (GLuint& bound : gl.boundTexture)
        if (bound == name)
            bound = 0;
    MarkDirty(kDirtyTextures);
}

void GlDevice::ApplyDirty() {
    // Lowest bit first; an apply function may mark a later group dirty.
    while (dirty) {
        int bit = __builtin_ctz(dirty);
        // The bit is cleared before the call, so a mark set by the function itself is kept.
        // Example: Lights is entry 10 and marks Modelview, entry 11, which the loop then runs
        // next. The loop ends because such marks go to later entries.
        dirty &= ~(1u << bit);
        kApplyOrder[bit](*this);
    }
}

// Validates the whole request before touching GL, so a refused draw leaves the dirty groups
// pending for the next one.
HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
    UINT count = GlVertexCount(primitiveType, primitiveCount);
    if (!count || !stream || !layout.valid || streamStride < layout.size)
        return D3DERR_INVALIDCALL;
    // The vertices read must lie inside the buffer.
    uint64_t end = ((uint64_t)startVertex + count - 1) * streamStride + layout.size;
    if (end > stream->Length())
        return D3DERR_INVALIDCALL;
    if (dirty)
        ApplyDirty();
    // Records the frame in which the buffer was last drawn, the same number that Present later
    // closes with a fence.
    stream->MarkDrawn(frame);
    glDrawArrays(GlPrimitiveMode(primitiveType), (GLint)startVertex, (GLsizei)count);
    GL_CHECK("DrawPrimitive");
    return D3D_OK;
}

bool GlDevice::ReadBackBuffer(std::vector<DWORD>* pixels, int* width, int* height) {
    MakeCurrent();
    *width = swapChain.Width();
    *height = swapChain.Height();
    // Sized for tightly packed 32-bit pixels, which is why the pitch passed below is the width
    // times 4. The vector is resized even if the read then fails.
    pixels->assign((size_t)*width * *height, 0);
    return swapChain.ReadBack(reinterpret_cast<BYTE*>(pixels->data()), (UINT)*width * 4);
}

// Two counts govern a resource's life: refs for the application's references and bindings for the
// device's own use. It is deleted when both are zero. It holds one device reference while refs is
// above zero, and none for bindings, so a resource bound to the device does not keep the device
// alive in a cycle.
GlResource::GlResource(GlDevice* owner) : device(owner), refs(1), bindings(0) {
    device->AddRef();
}

GlResource::~GlResource() {}

ULONG GlResource::AddRefResource() {
    // A resource whose references fell to zero can still exist through a binding. Taking a new
    // reference then has to restore the device reference that ReleaseResource gave back.
    if (refs++ == 0)
        device->AddRef();
    return refs;
}

ULONG GlResource::ReleaseResource() {
    ULONG left = --refs;
    if (left == 0) {
        // The device outlives the deletion: its context must still exist.
        GlDevice* owner = device;
        // While the resource is bound, deletion is left to Unbind.
        if (bindings == 0)
            delete this;
        // This may destroy the device, whose destructor unbinds its resources and can delete this
        // one. From here on just the locals owner and left may be used, in either case.
        owner->Release();
    }
    return left;
}

void GlResource::Bind() {
    ++bindings;
}

void GlResource::Unbind() {
    // Deletes a resource the application has already let go of. The device reference is not
    // released here because ReleaseResource did so when refs reached zero.
    if (--bindings == 0 && refs == 0)
        delete this;
}
