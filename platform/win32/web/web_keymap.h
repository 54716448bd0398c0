// KeyboardEvent.code and .key to Windows virtual-key codes: pure functions,
// with no browser calls, so the native tests reach them too.
#pragma once

// The virtual-key code of a key; 0 for keys without one. Letters follow the
// layout (the Latin letter the key gives, as on Windows), everything else the
// key's position (code); numLock decides what the keypad's digits are.
int WebVirtualKey(const char* code, const char* key, bool numLock);
// Keys Windows marks with the extended-key bit (bit 24 of lParam).
bool WebIsExtendedKey(const char* code);
