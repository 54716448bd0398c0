// MessageBoxA over SDL_ShowMessageBox: icon and buttons mapped, Return and
// Escape as Windows' default and cancel buttons, focus back to the main window
// afterwards. Where no box can be shown, the text goes to standard error; a
// signal during a box ends it and the program.
#include <cstdio>
#include <string>

#include "platform/win32/sdl/sdl_private.h"

namespace {

Uint32 IconFlags(UINT type) {
    switch (type & MB_ICONMASK) {
    case 0:
        return 0;
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION:
    case MB_ICONQUESTION:  // SDL has no question icon
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        TraceUnhandled(kTraceSdl, "MessageBoxA icon", type & MB_ICONMASK);
        return 0;
    }
}

// The buttons of a box type; returns their count. buttons[0] is the default.
int ButtonsFor(UINT type, SDL_MessageBoxButtonData* buttons) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        return 1;
    case MB_OKCANCEL:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        return 2;
    case MB_YESNO:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        return 2;
    default:
        TraceUnhandled(kTraceSdl, "MessageBoxA buttons", type & MB_TYPEMASK);
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        return 1;
    }
}

// Windows texts break lines with "\r\n" or "\n"; SDL's boxes want "\n".
std::string WithLineFeeds(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p)
        if (!(p[0] == '\r' && p[1] == '\n')) out += *p;
    return out;
}

void ReturnFocusToMainWindow() {
    const SdlWindowRecord* rec = SdlFindWindow(SdlMainWindow());
    if (!rec || !rec->visible || rec->minimized) return;
    SDL_RaiseWindow(rec->window);
    SDL_SetWindowInputFocus(rec->window);
}

// The box itself, or the text on standard error where no box can be shown.
int ShowBox(HWND owner, UINT type, const std::string& title, const std::string& body, SDL_MessageBoxButtonData* buttons,
            int count) {
    int defaultResult = buttons[0].buttonid;
    int escapeResult = buttons[count - 1].buttonid;
    if (SdlVideoInit()) {
        SDL_MessageBoxData data = {};
        data.flags = IconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.window = SdlWindowFromHwnd(owner);
        data.title = title.c_str();
        data.message = body.c_str();
        data.numbuttons = count;
        data.buttons = buttons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) == 0) {
            ReturnFocusToMainWindow();
            // Closed by the window manager without a button: as Escape.
            return pressed == IDOK || pressed == IDCANCEL || pressed == IDYES || pressed == IDNO ? pressed
                                                                                                 : escapeResult;
        }
        Trace(kTraceSdl, "SDL_ShowMessageBox failed: %s", SDL_GetError());
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    std::fflush(stderr);
    return defaultResult;
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string body = WithLineFeeds(text ? text : "");
    // Windows shows "Error" for a null caption.
    std::string title = WithLineFeeds(caption ? caption : "Error");
    SDL_MessageBoxButtonData buttons[2];
    int count = ButtonsFor(type, buttons);
    // A signal during the box ends the box and the program (end_signals.cpp).
    SdlBeginBox();
    int result = ShowBox(owner, type, title, body, buttons, count);
    SdlEndBox();
    return result;
}
