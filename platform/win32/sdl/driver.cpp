// The SDL2 driver of the Win32 core (platform/win32/driver.h): its table.
// Linux's own windows, input, boxes and clocks through SDL; the OpenGL device
// beside it reaches the windows through sdl_backend.h.
#include "platform/win32/sdl/sdl_private.h"

// One entry a line, in driver.h's order.
// clang-format off
const Win32Driver g_win32Driver = {
    kTraceSdl,
    SdlCreateWindow,
    SdlDestroyWindow,
    SdlShowWindow,
    SdlMoveWindow,
    SdlResizeWindow,
    SdlClientSize,
    SdlScreenPosition,
    SdlSetStyle,
    SdlSetTopmost,
    SdlRaiseWindow,
    SdlFocusWindow,
    SdlMinimizeWindow,
    SdlRestoreWindow,
    SdlSetIcon,
    SdlDesktopSize,
    SdlPollEvents,
    SdlWaitForTurn,
    SdlShowCursor,
    SdlGetCursorPos,
    SdlSetCursorPos,
    SdlMessageBox,
    SdlCounterFrequency,
    SdlCounter,
    SdlMilliseconds,
};
// clang-format on
