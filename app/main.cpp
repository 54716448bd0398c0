// The process entry point on Linux: hands over to WinMain with this module's
// handle, an empty command line and the normal show command.
#include "platform/win32.h"

int main() {
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
}
