// make_font: renders the glyph atlas data/font.bmp with FreeType from two DejaVu faces.
// 256 x 256 24-bit BMP, 16 x 16 cells of 16 x 16 pixels; glyph set 0 (codes 32-127) fills
// rows 0-5, set 1 rows 8-13. Light glyphs on pure black; fixed parameters, same bytes every run.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kAtlasSize = 256;
const int kCell = 16;
// Characters are printed 11 texels apart: ink stays in x 1..10 so that the 5 columns the
// next quad overlaps stay black and neighbouring glyphs keep a one-pixel gap.
const int kInkLeft = 1;
const int kInkRight = 10;
// First pixel row below the baseline, counted from the top of the cell.
const int kBaseline = 12;

struct GlyphStyle {
    const char* name;
    const char* file;
    int pixelWidth;  // wider than high fills more of the 11-texel advance
    int pixelHeight;
    // Coverage is raised to this power: below 1 it brightens partly covered edge pixels,
    // which keeps thin strokes visible under the screen blend over a grey scene.
    double gamma;
};

const GlyphStyle kStyles[2] = {
    {"set 0", "DejaVuSans-Bold.ttf", 16, 14, 0.8},
    {"set 1", "DejaVuSerif.ttf", 16, 14, 0.7},
};

struct SetReport {
    int maxInkWidth = 0;
    int top = kCell;
    int bottom = -1;
    int narrowed = 0;
};

struct Atlas {
    std::vector<uint8_t> grey = std::vector<uint8_t>(kAtlasSize * kAtlasSize, 0);
};

// Loads and renders code with the face at pixel size (width, height); 0 on any error.
int RenderGlyph(FT_Face face, unsigned code, int width, int height) {
    if (FT_Set_Pixel_Sizes(face, width, height) != 0) return 0;
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return 0;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return 0;
    return face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? 1 : 0;
}

// Draws one glyph into its cell. A glyph wider than the ink box is rendered again with a
// narrower pixel width (hinting still applies) until it fits; nothing is ever clipped.
int PlaceGlyph(FT_Face face, const GlyphStyle& style, unsigned code, int glyphIndex, Atlas& atlas, SetReport& report) {
    const int boxWidth = kInkRight - kInkLeft + 1;
    int width = style.pixelWidth;
    if (!RenderGlyph(face, code, width, style.pixelHeight)) return 0;
    bool narrowed = false;
    while (static_cast<int>(face->glyph->bitmap.width) > boxWidth) {
        --width;
        narrowed = true;
        if (width < style.pixelHeight / 2 || !RenderGlyph(face, code, width, style.pixelHeight)) {
            std::fprintf(stderr, "make_font: %s glyph %u does not fit %d pixels\n", style.name, code, boxWidth);
            return 0;
        }
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    if (w == 0 || h == 0) return 1;

    const int x0 = kInkLeft + (boxWidth - w) / 2;
    const int y0 = kBaseline - face->glyph->bitmap_top;
    if (y0 < 0 || y0 + h > kCell) {
        std::fprintf(stderr, "make_font: %s glyph %u spans rows %d..%d, outside the cell\n", style.name, code, y0,
                     y0 + h - 1);
        return 0;
    }
    const int cellX = (glyphIndex % 16) * kCell;
    const int cellY = (glyphIndex / 16) * kCell;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
        for (int x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            const double coverage = row[x] / 255.0;
            const double level = std::pow(coverage, style.gamma) * 255.0 + 0.5;
            atlas.grey[(cellY + y0 + y) * kAtlasSize + cellX + x0 + x] =
                static_cast<uint8_t>(level > 255.0 ? 255.0 : level);
        }
    }
    if (w > report.maxInkWidth) report.maxInkWidth = w;
    if (y0 < report.top) report.top = y0;
    if (y0 + h - 1 > report.bottom) report.bottom = y0 + h - 1;
    if (narrowed) ++report.narrowed;
    return 1;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Uncompressed 24-bit BMP with a BITMAPINFOHEADER, rows stored bottom-up.
int WriteBmp(const char* path, const Atlas& atlas) {
    const uint32_t rowBytes = kAtlasSize * 3;  // already a multiple of 4
    const uint32_t imageBytes = rowBytes * kAtlasSize;
    std::vector<uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, kAtlasSize);
    Put32(out, kAtlasSize);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = kAtlasSize - 1; y >= 0; --y) {
        for (int x = 0; x < kAtlasSize; ++x) {
            const uint8_t v = atlas.grey[y * kAtlasSize + x];
            out.push_back(v);
            out.push_back(v);
            out.push_back(v);
        }
    }
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return 0;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return (std::fclose(file) == 0 && ok) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_font OUTPUT.bmp [FONT_DIR]\n");
        return 2;
    }
    const std::string fontDir = argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu";

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "make_font: FreeType did not start\n");
        return 1;
    }
    Atlas atlas;
    int ok = 1;
    for (int set = 0; set < 2 && ok; ++set) {
        const GlyphStyle& style = kStyles[set];
        const std::string path = fontDir + "/" + style.file;
        FT_Face face;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "make_font: cannot open %s\n", path.c_str());
            ok = 0;
            break;
        }
        SetReport report;
        // Code 127 (DEL) has no picture and stays black, as does the space.
        for (unsigned code = 33; code < 127 && ok; ++code)
            ok = PlaceGlyph(face, style, code, set * 128 + static_cast<int>(code) - 32, atlas, report);
        // The advance-fit check: the widest ink of the set against the room it has.
        if (ok)
            std::printf(
                "%s: %s %d x %d px, max ink width %d of %d (%d glyphs narrowed), "
                "rows %d..%d\n",
                style.name, style.file, style.pixelWidth, style.pixelHeight, report.maxInkWidth,
                kInkRight - kInkLeft + 1, report.narrowed, report.top, report.bottom);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!ok) return 1;
    if (!WriteBmp(argv[1], atlas)) {
        std::fprintf(stderr, "make_font: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
