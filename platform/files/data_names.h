// The names under data/ that the file layers look for outside the working
// directory when nothing stands there under them (platform/files.h): which
// names may be, and which one is the settings file.
#pragma once

// The settings file: looked for among the user's settings, not the program's data.
extern const char kSettingsName[];

// A name under data/ with no ".." part that could climb out of it; '/' and '\'
// both separate parts, as Windows reads them.
bool IsDataName(const char* path);
