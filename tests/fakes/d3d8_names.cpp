// The name tables behind d3d8_names.h: one per enumeration or flag word, and
// for the render and stage states the kind of value each one takes.
#include "tests/fakes/d3d8_names.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns Direct3D 8 constants and state values into text by searching constant tables that pair a
// number with its spelling. Enumerations go through Lookup, which falls back to a decimal number,
// and flag words through Flags, which joins the names it finds and adds leftover bits in hex. A
// render or stage state takes one step more: StateText finds the state's row, and the row's Kind
// tells ValueText which table or formatter suits the value. Nothing is kept between calls, so
// their order does not matter.
struct Name {
    DWORD value;
    const char* name;
};

// The array is taken by reference so that N is deduced: a table can grow without a count or an end
// marker. Null means that no row has the value, and the caller chooses the fallback.
template <size_t N>
const char* Find(const Name (&table)[N], DWORD value) {
    for (const Name& entry : table)
        if (entry.value == value) return entry.name;
    return nullptr;
}

std::string Number(DWORD value) { return std::to_string(value); }

std::string Hex(DWORD value) {
    char text[16];
    // Eight padded digits keep every word the same width: 0xFF becomes "0x000000FF", 10 characters
    // and the terminator in a buffer of 16. The cast matches %X where DWORD is an unsigned long.
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

template <size_t N>
std::string Lookup(const Name (&table)[N], DWORD value) {
    const char* name = Find(table, value);
    return name ? name : Number(value);
}

// Names come out in table order, whatever the order in the caller's expression. With kClearFlags,
// 0x13 gives D3DCLEAR_TARGET (1) and D3DCLEAR_ZBUFFER (2), then the remaining 0x10:
// "D3DCLEAR_TARGET|D3DCLEAR_ZBUFFER|0x00000010".
template <size_t N>
std::string Flags(const Name (&table)[N], DWORD flags) {
    if (flags == 0) return "0";
    std::string text;
    for (const Name& entry : table)
        if ((flags & entry.value) == entry.value) {
            text += (text.empty() ? "" : "|") + std::string(entry.name);
            // Named bits are taken out, so what is left after the loop is exactly what no row
            // covered.
            flags &= ~entry.value;
        }
    if (flags) text += (text.empty() ? "" : "|") + Hex(flags);
    return text;
}

// The shortest decimal that reads back as the same float, so the text pins
// the exact bits: fixed-point where that is short, else with an exponent;
// bits that read back as no such float (NaN payloads) stay hex.
bool ReadsBack(const char* text, DWORD bits) {
    const float back = std::strtof(text, nullptr);
    DWORD backBits;
    std::memcpy(&backBits, &back, sizeof backBits);
    // Bits are compared, not floats: == would take -0.0 for 0.0 and would never match a NaN with
    // itself.
    return backBits == bits;
}

// The value arrives as the bits of a float. For 0x3DCCCCCD no decimals give "0", which reads back
// as other bits, and one decimal gives "0.1", which matches and is returned.
std::string FloatText(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char text[48];
    // The limit of 1e7 bounds the text to a sign, 7 digits, a point and 9 decimals, well within
    // the buffer. NaN and infinity fail the comparison and go straight to the second loop.
    for (int decimals = 0; decimals <= 9 && std::fabs(value) < 1e7f; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
        if (ReadsBack(text, bits)) return text;
    }
    // Reached by large values and by small ones that nine decimals cannot hold: 1e7 becomes
    // "1e+07", 1e-10 becomes "1e-10". Nine significant digits identify any finite float, so no
    // finite value falls through to the hex below.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (ReadsBack(text, bits)) return text;
    }
    return Hex(bits);
}

// Apart from Kind::Bool because ZENABLE takes an enumeration: 0 is written "D3DZB_FALSE", not
// "FALSE".
const Name kZBuffer[] = {{D3DZB_FALSE, "D3DZB_FALSE"}, {D3DZB_TRUE, "D3DZB_TRUE"}};
const Name kFill[] = {
    {D3DFILL_POINT, "D3DFILL_POINT"}, {D3DFILL_WIREFRAME, "D3DFILL_WIREFRAME"}, {D3DFILL_SOLID, "D3DFILL_SOLID"}};
const Name kShade[] = {{D3DSHADE_FLAT, "D3DSHADE_FLAT"}, {D3DSHADE_GOURAUD, "D3DSHADE_GOURAUD"}};
const Name kCull[] = {{D3DCULL_NONE, "D3DCULL_NONE"}, {D3DCULL_CW, "D3DCULL_CW"}, {D3DCULL_CCW, "D3DCULL_CCW"}};
const Name kCompare[] = {{D3DCMP_NEVER, "D3DCMP_NEVER"},
                         {D3DCMP_LESS, "D3DCMP_LESS"},
                         {D3DCMP_EQUAL, "D3DCMP_EQUAL"},
                         {D3DCMP_LESSEQUAL, "D3DCMP_LESSEQUAL"},
                         {D3DCMP_GREATER, "D3DCMP_GREATER"},
                         {D3DCMP_NOTEQUAL, "D3DCMP_NOTEQUAL"},
                         {D3DCMP_GREATEREQUAL, "D3DCMP_GREATEREQUAL"},
                         {D3DCMP_ALWAYS, "D3DCMP_ALWAYS"}};
const Name kFog[] = {{D3DFOG_NONE, "D3DFOG_NONE"},
                     {D3DFOG_EXP, "D3DFOG_EXP"},
                     {D3DFOG_EXP2, "D3DFOG_EXP2"},
                     {D3DFOG_LINEAR, "D3DFOG_LINEAR"}};
const Name kBlend[] = {{D3DBLEND_ZERO, "D3DBLEND_ZERO"},
                       {D3DBLEND_ONE, "D3DBLEND_ONE"},
                       {D3DBLEND_SRCCOLOR, "D3DBLEND_SRCCOLOR"},
                       {D3DBLEND_INVSRCCOLOR, "D3DBLEND_INVSRCCOLOR"},
                       {D3DBLEND_SRCALPHA, "D3DBLEND_SRCALPHA"},
                       {D3DBLEND_INVSRCALPHA, "D3DBLEND_INVSRCALPHA"},
                       {D3DBLEND_DESTALPHA, "D3DBLEND_DESTALPHA"},
                       {D3DBLEND_INVDESTALPHA, "D3DBLEND_INVDESTALPHA"},
                       {D3DBLEND_DESTCOLOR, "D3DBLEND_DESTCOLOR"},
                       {D3DBLEND_INVDESTCOLOR, "D3DBLEND_INVDESTCOLOR"},
                       {D3DBLEND_SRCALPHASAT, "D3DBLEND_SRCALPHASAT"}};
// Only part of the enumeration: D3DTOP_ADD, for one, has no row and is written as "7".
const Name kTextureOp[] = {{D3DTOP_DISABLE, "D3DTOP_DISABLE"},
                           {D3DTOP_SELECTARG1, "D3DTOP_SELECTARG1"},
                           {D3DTOP_SELECTARG2, "D3DTOP_SELECTARG2"},
                           {D3DTOP_MODULATE, "D3DTOP_MODULATE"}};
// Matched as whole values, not as flags: D3DTA_TEXTURE with the D3DTA_COMPLEMENT modifier is 0x12
// and comes out as "18".
const Name kTextureArg[] = {
    {D3DTA_DIFFUSE, "D3DTA_DIFFUSE"}, {D3DTA_CURRENT, "D3DTA_CURRENT"}, {D3DTA_TEXTURE, "D3DTA_TEXTURE"}};
const Name kTextureFilter[] = {
    {D3DTEXF_NONE, "D3DTEXF_NONE"}, {D3DTEXF_POINT, "D3DTEXF_POINT"}, {D3DTEXF_LINEAR, "D3DTEXF_LINEAR"}};
const Name kTextureAddress[] = {{D3DTADDRESS_WRAP, "D3DTADDRESS_WRAP"},
                                {D3DTADDRESS_MIRROR, "D3DTADDRESS_MIRROR"},
                                {D3DTADDRESS_CLAMP, "D3DTADDRESS_CLAMP"}};

// The type of a state's value. A new kind needs a case in ValueText too, or its values come out as
// plain decimal numbers.
enum class Kind {
    Bool,
    Color,
    Float,
    ZBuffer,
    Fill,
    Shade,
    Cull,
    Compare,
    Fog,
    Blend,
    TextureOp,
    TextureArg,
    TextureFilter,
    TextureAddress
};

struct StateName {
    DWORD state;
    const char* name;
    Kind kind;
};

// A state without a row loses its name and also the formatting of its value, since the kind is
// stored here. The wrong kind would still give text, but a misleading one: FOGSTART as Color would
// print the bits of the float.
const StateName kRenderStates[] = {
    {D3DRS_ZENABLE, "ZENABLE", Kind::ZBuffer},
    {D3DRS_FILLMODE, "FILLMODE", Kind::Fill},
    {D3DRS_SHADEMODE, "SHADEMODE", Kind::Shade},
    {D3DRS_ZWRITEENABLE, "ZWRITEENABLE", Kind::Bool},
    {D3DRS_ALPHATESTENABLE, "ALPHATESTENABLE", Kind::Bool},
    {D3DRS_SRCBLEND, "SRCBLEND", Kind::Blend},
    {D3DRS_DESTBLEND, "DESTBLEND", Kind::Blend},
    {D3DRS_CULLMODE, "CULLMODE", Kind::Cull},
    {D3DRS_ZFUNC, "ZFUNC", Kind::Compare},
    {D3DRS_ALPHABLENDENABLE, "ALPHABLENDENABLE", Kind::Bool},
    {D3DRS_FOGENABLE, "FOGENABLE", Kind::Bool},
    {D3DRS_SPECULARENABLE, "SPECULARENABLE", Kind::Bool},
    {D3DRS_FOGCOLOR, "FOGCOLOR", Kind::Color},
    {D3DRS_FOGTABLEMODE, "FOGTABLEMODE", Kind::Fog},
    {D3DRS_FOGSTART, "FOGSTART", Kind::Float},
    {D3DRS_FOGEND, "FOGEND", Kind::Float},
    {D3DRS_FOGDENSITY, "FOGDENSITY", Kind::Float},
    {D3DRS_LIGHTING, "LIGHTING", Kind::Bool},
    {D3DRS_AMBIENT, "AMBIENT", Kind::Color},
};

// Kept apart from the render states because the two numberings overlap: 14 is ZWRITEENABLE there
// and ADDRESSV here.
const StateName kStageStates[] = {
    {D3DTSS_COLOROP, "COLOROP", Kind::TextureOp},         {D3DTSS_COLORARG1, "COLORARG1", Kind::TextureArg},
    {D3DTSS_COLORARG2, "COLORARG2", Kind::TextureArg},    {D3DTSS_ALPHAOP, "ALPHAOP", Kind::TextureOp},
    {D3DTSS_ALPHAARG1, "ALPHAARG1", Kind::TextureArg},    {D3DTSS_ALPHAARG2, "ALPHAARG2", Kind::TextureArg},
    {D3DTSS_ADDRESSU, "ADDRESSU", Kind::TextureAddress},  {D3DTSS_ADDRESSV, "ADDRESSV", Kind::TextureAddress},
    {D3DTSS_MAGFILTER, "MAGFILTER", Kind::TextureFilter}, {D3DTSS_MINFILTER, "MINFILTER", Kind::TextureFilter},
    {D3DTSS_MIPFILTER, "MIPFILTER", Kind::TextureFilter},
};

std::string ValueText(Kind kind, DWORD value) {
    switch (kind) {
    case Kind::Bool:
        return BoolText(value);
    case Kind::Color:
        return ColorText(value);
    case Kind::Float:
        // Render states travel as DWORDs, so a float is passed as its bits: 0x3F800000 is written
        // as "1".
        return FloatText(value);
    case Kind::ZBuffer:
        return Lookup(kZBuffer, value);
    case Kind::Fill:
        return Lookup(kFill, value);
    case Kind::Shade:
        return Lookup(kShade, value);
    case Kind::Cull:
        return Lookup(kCull, value);
    case Kind::Compare:
        return Lookup(kCompare, value);
    case Kind::Fog:
        return Lookup(kFog, value);
    case Kind::Blend:
        return Lookup(kBlend, value);
    case Kind::TextureOp:
        return Lookup(kTextureOp, value);
    case Kind::TextureArg:
        return Lookup(kTextureArg, value);
    case Kind::TextureFilter:
        return Lookup(kTextureFilter, value);
    case Kind::TextureAddress:
        return Lookup(kTextureAddress, value);
    }
    // Reached only by a kind without a case. With no default in the switch, compilers can warn
    // about an enumerator left out.
    return Number(value);
}

template <size_t N>
std::string StateText(const StateName (&table)[N], DWORD state, DWORD value) {
    for (const StateName& entry : table)
        if (entry.state == state) return std::string(entry.name) + " " + ValueText(entry.kind, value);
    // Both parts stay numbers, as nothing tells how to read the value: D3DRS_STENCILENABLE (52)
    // set to 1 gives "52 1".
    return Number(state) + " " + Number(value);
}

const Name kTransforms[] = {{D3DTS_VIEW, "D3DTS_VIEW"},
                            {D3DTS_PROJECTION, "D3DTS_PROJECTION"},
                            {D3DTS_TEXTURE0, "D3DTS_TEXTURE0"},
                            {D3DTS_WORLD, "D3DTS_WORLD"}};
const Name kPrimitives[] = {{D3DPT_POINTLIST, "D3DPT_POINTLIST"},         {D3DPT_LINELIST, "D3DPT_LINELIST"},
                            {D3DPT_LINESTRIP, "D3DPT_LINESTRIP"},         {D3DPT_TRIANGLELIST, "D3DPT_TRIANGLELIST"},
                            {D3DPT_TRIANGLESTRIP, "D3DPT_TRIANGLESTRIP"}, {D3DPT_TRIANGLEFAN, "D3DPT_TRIANGLEFAN"}};
const Name kFormats[] = {{D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"},   {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"},
                         {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"}, {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
                         {D3DFMT_R5G6B5, "D3DFMT_R5G6B5"},     {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5"},
                         {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5"}, {D3DFMT_D24S8, "D3DFMT_D24S8"},
                         {D3DFMT_D24X8, "D3DFMT_D24X8"},       {D3DFMT_D16, "D3DFMT_D16"}};
const Name kPools[] = {{D3DPOOL_DEFAULT, "D3DPOOL_DEFAULT"},
                       {D3DPOOL_MANAGED, "D3DPOOL_MANAGED"},
                       {D3DPOOL_SYSTEMMEM, "D3DPOOL_SYSTEMMEM"},
                       {D3DPOOL_SCRATCH, "D3DPOOL_SCRATCH"}};
const Name kDeviceTypes[] = {
    {D3DDEVTYPE_HAL, "D3DDEVTYPE_HAL"}, {D3DDEVTYPE_REF, "D3DDEVTYPE_REF"}, {D3DDEVTYPE_SW, "D3DDEVTYPE_SW"}};

// Tables for Flags must hold no row of value zero: the test there would find it set in every
// nonzero word.
const Name kClearFlags[] = {{D3DCLEAR_TARGET, "D3DCLEAR_TARGET"},
                            {D3DCLEAR_ZBUFFER, "D3DCLEAR_ZBUFFER"},
                            {D3DCLEAR_STENCIL, "D3DCLEAR_STENCIL"}};
const Name kLockFlags[] = {{D3DLOCK_READONLY, "D3DLOCK_READONLY"},
                           {D3DLOCK_NOSYSLOCK, "D3DLOCK_NOSYSLOCK"},
                           {D3DLOCK_NOOVERWRITE, "D3DLOCK_NOOVERWRITE"},
                           {D3DLOCK_DISCARD, "D3DLOCK_DISCARD"}};
const Name kUsage[] = {{D3DUSAGE_RENDERTARGET, "D3DUSAGE_RENDERTARGET"},
                       {D3DUSAGE_WRITEONLY, "D3DUSAGE_WRITEONLY"},
                       {D3DUSAGE_DYNAMIC, "D3DUSAGE_DYNAMIC"}};
// 0x112 splits into 0x002, 0x010 and 0x100, giving "D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1".
const Name kFvf[] = {{D3DFVF_XYZ, "D3DFVF_XYZ"},           {D3DFVF_XYZRHW, "D3DFVF_XYZRHW"},
                     {D3DFVF_NORMAL, "D3DFVF_NORMAL"},     {D3DFVF_DIFFUSE, "D3DFVF_DIFFUSE"},
                     {D3DFVF_SPECULAR, "D3DFVF_SPECULAR"}, {D3DFVF_TEX1, "D3DFVF_TEX1"}};
const Name kCreateFlags[] = {{D3DCREATE_SOFTWARE_VERTEXPROCESSING, "D3DCREATE_SOFTWARE_VERTEXPROCESSING"},
                             {D3DCREATE_HARDWARE_VERTEXPROCESSING, "D3DCREATE_HARDWARE_VERTEXPROCESSING"}};

}  // namespace

std::string RenderStateText(D3DRENDERSTATETYPE state, DWORD value) { return StateText(kRenderStates, state, value); }
std::string StageStateText(D3DTEXTURESTAGESTATETYPE type, DWORD value) { return StateText(kStageStates, type, value); }

std::string TransformName(D3DTRANSFORMSTATETYPE state) { return Lookup(kTransforms, state); }
std::string PrimitiveName(D3DPRIMITIVETYPE type) { return Lookup(kPrimitives, type); }
std::string FormatName(D3DFORMAT format) { return Lookup(kFormats, format); }
std::string PoolName(D3DPOOL pool) { return Lookup(kPools, pool); }
std::string DeviceTypeName(D3DDEVTYPE type) { return Lookup(kDeviceTypes, type); }

// Only 1 and 0 get a word. Another nonzero value, such as 2, stays a number, so the text shows
// what was really passed.
std::string BoolText(DWORD value) {
    if (value == TRUE) return "TRUE";
    if (value == FALSE) return "FALSE";
    return Number(value);
}

// Alpha is the top byte, and the padding keeps it visible when it is zero: 0x00FF0000.
std::string ColorText(D3DCOLOR color) { return Hex(color); }

std::string ClearFlagsText(DWORD flags) { return Flags(kClearFlags, flags); }
std::string LockFlagsText(DWORD flags) { return Flags(kLockFlags, flags); }
std::string UsageText(DWORD usage) { return Flags(kUsage, usage); }
std::string FvfText(DWORD fvf) { return Flags(kFvf, fvf); }
std::string CreateFlagsText(DWORD flags) { return Flags(kCreateFlags, flags); }
