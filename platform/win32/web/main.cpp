// The page's entry point: hands over to WinMain as platform/win32/sdl/main.cpp does on Linux,
// then ends the program with WinMain's result. The explicit exit is needed
// because WinMain returns long after main() first gave the browser its turn
// (Asyncify), when nobody is left to take main's return value.
#include <cstdlib>

#include "platform/win32.h"

int main() {
    char commandLine[] = "";
    std::exit(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL));
}
