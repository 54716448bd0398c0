// The core's message box over SDL_ShowMessageBox: Return and Escape as the
// default and the last button. A signal during a box ends it and the program
// (end_signals.cpp); where SDL can show no box, the core is told so.
#include "platform/win32/sdl/sdl_private.h"

namespace {

Uint32 IconFlags(Win32BoxIcon icon) {
    switch (icon) {
    case kWin32BoxError:
        return SDL_MESSAGEBOX_ERROR;
    case kWin32BoxWarning:
        return SDL_MESSAGEBOX_WARNING;
    case kWin32BoxInformation:
    case kWin32BoxQuestion:  // SDL has no question icon
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

int ShowBox(HWND owner, const Win32Box& box) {
    if (!SdlVideoInit()) return kWin32BoxNotShown;
    SDL_MessageBoxButtonData buttons[2];
    int count = box.count < 2 ? box.count : 2;
    for (int i = 0; i < count; ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == count - 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i] = {flags, box.buttons[i].id, box.buttons[i].label};
    }
    SDL_MessageBoxData data = {};
    data.flags = IconFlags(box.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = SdlWindowFromHwnd(owner);
    data.title = box.caption;
    data.message = box.text;
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        Trace(kTraceSdl, "SDL_ShowMessageBox failed: %s", SDL_GetError());
        return kWin32BoxNotShown;
    }
    // Closed by the window manager without a button.
    return pressed > 0 ? pressed : kWin32BoxClosed;
}

}  // namespace

int SdlMessageBox(HWND owner, const Win32Box& box) {
    SdlBeginBox();
    int result = ShowBox(owner, box);
    SdlEndBox();
    return result;
}
