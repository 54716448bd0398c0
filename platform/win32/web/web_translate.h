// The browser's input events as the core's event arguments: pure functions,
// with no browser calls, so the native tests reach them too.
#pragma once

#include "platform/win32/driver.h"

// A KeyboardEvent as the core's key event takes it.
struct WebKey {
    int virtualKey;
    unsigned flags;  // kWin32Shift, kWin32Control, kWin32Alt, kWin32Repeat, kWin32Extended
    int typed;       // the character the key gives on the page's layout, 0 for none
};
// From KeyboardEvent.code, .key and the modifier and repeat flags; false for
// keys without a virtual-key code.
bool WebTranslateKey(const char* code, const char* key, bool shift, bool control, bool alt, bool repeat, WebKey* out);
// The core's modifier flags of an event's shiftKey, ctrlKey and altKey.
unsigned WebModifiers(bool shift, bool control, bool alt);
// MouseEvent.button as the core's button; false for the back and forward
// buttons, which give messages the program never handles.
bool WebButton(int button, Win32Button* out);
// WheelEvent.deltaY as Windows' wheel delta: the browser's positive deltas
// point down, Windows' forward is positive; one notch an event.
int WebWheelDelta(double deltaY);
