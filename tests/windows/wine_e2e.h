// What the e2e tests of the Windows program under Wine share beyond the e2e
// fixture: keys to the focused window, the message boxes' texts from Wine's
// trace, DLL overrides on top of the run's own, and the scene as the X server shows it.
#pragma once

#include <set>
#include <string>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {

class WineTest : public KorvalenTest {
protected:
    // A key to the main window (the one shown now) with the keyboard focus on
    // it, typed on the keyboard (Wine ignores keys sent to a window), held long
    // enough for a window that has just been rebuilt.
    // The activation's own messages are let through first: taken after the key's
    // in the same turn, one of them would be the last message, and its wParam
    // the exit code after Escape.
    void PressFocused(const std::string& key, int ms = 400);
    // Waits for the message box of that caption, expects its text to begin with
    // text (TracedMessages() must be in env_), answers it with Return and
    // expects the program to end with exit code 0.
    void ExpectMessageThenExitZero(const std::string& caption, const std::string& text);
    // Expects the main window's 800 x 600 client area, read from the X server,
    // to show the scene: mostly fog grey, with the cubes' colours in it.
    void ExpectScenePicture();

    // Environment entries: each message box's text written to the program's log
    // by Wine; DLL overrides added to those the run already has.
    static std::string TracedMessages() { return "WINEDEBUG=-all,trace+msgbox"; }
    static std::string DllOverrides(const std::string& overrides);
    // The names in a directory, its subdirectories' included ("data/font.bmp").
    static std::set<std::string> FileNames(const std::string& directory);
};

}  // namespace e2e
