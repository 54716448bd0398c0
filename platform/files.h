// The files the program opens, opened the way the platform needs: settings and
// images for reading, screenshots written beside their name and moved to it
// once complete. Reading and writing then go through the standard library.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens path for reading in binary mode ("rb"). Only a regular file is used, and
// opening never blocks: a directory, FIFO, socket or device counts as a file
// that cannot be opened. Null when it cannot be opened.
// On Linux, when nothing at all stands under a name below data/ in the working
// directory, the installed copy is opened instead: data/init.txt from
// $XDG_CONFIG_HOME/korvalen/init.txt (else $HOME/.config/korvalen/init.txt;
// a variable counts only when it holds an absolute path to a directory), any
// other name from <prefix>/share/korvalen/, the executable being <prefix>/bin/korvalen.
// On Windows, the same way: data/init.txt from %APPDATA%\Korvalen\init.txt (an
// absolute path to a directory, or none), any other name from the folder of the
// running program (<its folder>\data\...).
FILE* OpenReadFile(const char* path);

// 1 when anything stands under path: a file of any kind, readable or not, a
// directory, or a symbolic link, a dangling one included; 0 when nothing does.
int PathExists(const char* path);

// Creates a new, empty file in the directory of path for writing in binary
// mode and puts its name into tempPath (tempSize bytes). Null on failure.
FILE* CreateTempFileBeside(const char* path, char* tempPath, size_t tempSize);

// Moves the file tempPath to path in one step, replacing whatever file stands
// there; a symbolic link is replaced, never followed. 1 on success.
int RenameOver(const char* tempPath, const char* path);

// What ClaimFreeName did.
enum NameClaim {
    kNameClaimed,     // tempPath is now path
    kNameTaken,       // something stands under path; both are left as they were
    kNameClaimFailed  // any other failure; both are left as they were
};

// Moves the file tempPath to path only where nothing at all stands under path
// (a file of any kind, a directory, a link), deciding and moving in one step,
// so that a name another program takes at the same moment is never replaced.
NameClaim ClaimFreeName(const char* tempPath, const char* path);
