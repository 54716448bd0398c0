// Direct3D 8 arguments spelled as Direct3D spells them, for the recording
// device's log: state names without their D3DRS_/D3DTSS_ prefix, values by
// their constant where the state has an enumeration, flag words as names
// joined by '|'. A value no table knows is written as its number.
#pragma once

#include <string>

#include "platform/d3d8.h"

// "CULLMODE D3DCULL_NONE", "LIGHTING FALSE", "FOGCOLOR 0xFF808080", "FOGDENSITY 0.1".
std::string RenderStateText(D3DRENDERSTATETYPE state, DWORD value);
// "COLOROP D3DTOP_MODULATE", "COLORARG1 D3DTA_TEXTURE", "MIPFILTER D3DTEXF_LINEAR".
std::string StageStateText(D3DTEXTURESTAGESTATETYPE type, DWORD value);

std::string TransformName(D3DTRANSFORMSTATETYPE state);  // "D3DTS_WORLD"
std::string PrimitiveName(D3DPRIMITIVETYPE type);        // "D3DPT_TRIANGLESTRIP"
std::string FormatName(D3DFORMAT format);                // "D3DFMT_A8R8G8B8"
std::string PoolName(D3DPOOL pool);                      // "D3DPOOL_DEFAULT"
std::string DeviceTypeName(D3DDEVTYPE type);             // "D3DDEVTYPE_HAL"
std::string BoolText(DWORD value);                       // "TRUE", "FALSE"
std::string ColorText(D3DCOLOR color);                   // "0xFF808080"

// Flag words: "0" for none; bits no table knows follow as one hex number.
std::string ClearFlagsText(DWORD flags);   // "D3DCLEAR_TARGET|D3DCLEAR_ZBUFFER"
std::string LockFlagsText(DWORD flags);    // "D3DLOCK_DISCARD"
std::string UsageText(DWORD usage);        // "D3DUSAGE_WRITEONLY|D3DUSAGE_DYNAMIC"
std::string FvfText(DWORD fvf);            // "D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1"
std::string CreateFlagsText(DWORD flags);  // "D3DCREATE_HARDWARE_VERTEXPROCESSING"
