// MessageBoxA: the box type's buttons and icon as Windows has them, the texts
// with line feeds only, the driver's modal box, the focus given back to the
// main window afterwards. Where no box can be shown, the text goes to
// standard error and the default button is the answer.
#include <cstdio>
#include <string>

#include "platform/win32/win32_private.h"

namespace {

const Win32BoxButton kOk[] = {{IDOK, "OK", 0}};
const Win32BoxButton kOkCancel[] = {{IDOK, "OK", 0}, {IDCANCEL, "Cancel", 0}};
const Win32BoxButton kYesNo[] = {{IDYES, "Yes", 'Y'}, {IDNO, "No", 'N'}};

// The buttons of a box type; returns their count.
int ButtonsFor(UINT type, const Win32BoxButton** buttons) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        *buttons = kOk;
        return 1;
    case MB_OKCANCEL:
        *buttons = kOkCancel;
        return 2;
    case MB_YESNO:
        *buttons = kYesNo;
        return 2;
    default:
        TraceUnhandled(WIN32_TRACE, "MessageBoxA buttons", type & MB_TYPEMASK);
        *buttons = kOk;
        return 1;
    }
}

Win32BoxIcon IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case 0:
        return kWin32BoxNoIcon;
    case MB_ICONERROR:
        return kWin32BoxError;
    case MB_ICONEXCLAMATION:
        return kWin32BoxWarning;
    case MB_ICONINFORMATION:
        return kWin32BoxInformation;
    case MB_ICONQUESTION:
        return kWin32BoxQuestion;
    default:
        TraceUnhandled(WIN32_TRACE, "MessageBoxA icon", type & MB_ICONMASK);
        return kWin32BoxNoIcon;
    }
}

// Windows texts break lines with "\r\n" or "\n"; the boxes want "\n".
std::string WithLineFeeds(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p)
        if (!(p[0] == '\r' && p[1] == '\n')) out += *p;
    return out;
}

// The answer of a box the driver has shown: a button of the box, else (closed
// without one) the last button, as Escape gives.
int Answer(const Win32Box& box, int result) {
    for (int i = 0; i < box.count; ++i)
        if (box.buttons[i].id == result) return result;
    return box.buttons[box.count - 1].id;
}

// The window manager gives the focus back to the window that had it, which
// need not be the program's main window.
void ReturnFocusToMainWindow() {
    Win32Window* rec = Win32FindWindow(Win32MainWindow());
    if (!rec || !rec->visible || rec->minimized) return;
    g_win32Driver.raiseWindow(rec);
    g_win32Driver.focusWindow(rec);
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string body = WithLineFeeds(text ? text : "");
    // Windows shows "Error" for a null caption.
    std::string title = WithLineFeeds(caption ? caption : "Error");
    Win32Box box = {title.c_str(), body.c_str(), IconFor(type), nullptr, 0};
    box.count = ButtonsFor(type, &box.buttons);
    int result = g_win32Driver.messageBox(owner, box);
    if (result != kWin32BoxNotShown) {
        ReturnFocusToMainWindow();
        return Answer(box, result);
    }
    std::fprintf(stderr, "%s: %s\n", box.caption, box.text);
    std::fflush(stderr);
    return box.buttons[0].id;
}
