// The private Wine prefix the Windows tests run in (WINEPREFIX, made by
// scripts/test-windows.sh), seen from Linux: Windows paths as Linux paths,
// environment strings expanded as Windows expands them, registry values as
// Wine's reg.exe reads them in the 32-bit view, and Windows programs run to their end.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/process.h"

namespace e2e {

// The prefix's folder: WINEPREFIX, else Wine's default ~/.wine.
std::string WinePrefix();
// The Linux path of a Windows one ("C:\users\..."); empty when Wine cannot say.
std::string UnixPath(const std::string& windowsPath);
// text with its %VARIABLES% expanded by the Windows command interpreter.
std::string ExpandWindowsText(const std::string& text);

// The values of a registry key in the 32-bit view, name to data as reg.exe
// prints it (REG_DWORD as 0x...); empty when the key does not exist.
std::map<std::string, std::string> RegistryValues(const std::string& key);
// How many keys below key (all levels) hold a value named name with that data.
int CountRegistryValues(const std::string& key, const std::string& name, const std::string& data);

// Runs a Windows program under Wine (argv[0] a Windows or Linux path) and then
// waits until every Windows process of the prefix has ended: an uninstaller
// goes on in a copy of itself after its first process ends. The first
// process's exit code, or -1 when all that took longer than timeoutMs.
int RunWindowsProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs);

}  // namespace e2e
