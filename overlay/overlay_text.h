// The texts drawn over the scene: the frame rate and the help screens.
#pragma once

class BitmapFont;

// displayRate with 4 significant digits, as the overlay shows it. out holds >= 16 bytes.
void FormatRate(float rate, char* out);
// The 16-line help screen in English (english != 0) or Slovak, with its two recolourings.
void DrawHelp(BitmapFont* font, int english);
