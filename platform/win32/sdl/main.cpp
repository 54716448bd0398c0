// The process entry point on Linux: sets up the signals that ask the program
// to end, then hands over to WinMain with this module's handle, an empty
// command line and the normal show command.
#include "platform/win32/sdl/sdl_backend.h"
#include "platform/win32.h"

int main() {
    SdlInstallEndSignals();
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
}
