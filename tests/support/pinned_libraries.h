// Keeps every shared library loaded now (Mesa's driver among them) mapped
// until exit, so that what they keep stays reachable for LeakSanitizer and it
// can name the libraries behind their allocations for the suppressions file.
#pragma once

void PinLoadedLibraries();
