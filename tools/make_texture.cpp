// make_texture: paints the cube texture data/textura.JPG procedurally: a warm veined marble
// panel inside a bevelled bronze frame, so every cube face reads on its own in grey fog.
// Fixed seed and parameters; written with libjpeg-turbo, quality 90, baseline, 4:4:4.
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

const int kSize = 512;
// The pattern is designed on a 256-unit face; kUnit is the size of one unit in texels.
const double kFace = 256.0;
const double kUnit = kSize / kFace;
const uint32_t kSeed = 0x4B6F7276u;

struct Color {
    double r, g, b;
};

Color Mix(const Color& a, const Color& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Scale(const Color& c, double s) { return {c.r * s, c.g * s, c.b * s}; }

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

double SmoothStep(double e0, double e1, double x) {
    const double t = Clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Integer hash of a lattice point, mapped to [0, 1).
double Lattice(int x, int y, uint32_t seed) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<uint32_t>(y) * 0xD8163841u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFFu) / 16777216.0;
}

double ValueNoise(double x, double y, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    // Quintic fade: no visible lattice creases in the second derivative.
    const double sx = fx * fx * fx * (fx * (fx * 6.0 - 15.0) + 10.0);
    const double sy = fy * fy * fy * (fy * (fy * 6.0 - 15.0) + 10.0);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    const double top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

// Fractal sum of octaves, result in about [0, 1]. Each octave is turned by about 37
// degrees so that the lattice's rows and columns do not line up into streaks.
double Fbm(double x, double y, int octaves, uint32_t seed) {
    const double cs = 0.7986, sn = 0.6018;
    double sum = 0.0, amplitude = 0.5, norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y, seed + 977u * static_cast<uint32_t>(i));
        norm += amplitude;
        amplitude *= 0.5;
        const double rx = (x * cs - y * sn) * 2.03, ry = (x * sn + y * cs) * 2.03;
        x = rx + 17.1;
        y = ry + 3.7;
    }
    return sum / norm;
}

// Height of the frame profile at distance d (texels) from the nearest face edge:
// a dark outer lip, a rounded bevel up to a flat band, a bevel down into a groove.
double FrameHeight(double d) {
    if (d < 1.5) return 0.0;
    if (d < 8.0) return SmoothStep(1.5, 8.0, d);
    if (d < 15.0) return 1.0;
    if (d < 19.0) return 1.0 - 0.8 * SmoothStep(15.0, 19.0, d);
    if (d < 21.0) return 0.2;
    return 0.45;  // the panel sits a little above the groove floor
}

const double kFrameEnd = 21.0;

Color Marble(double x, double y) {
    const double u = x / kFace, v = y / kFace;
    const Color cream = {244.0, 226.0, 192.0};
    const Color honey = {230.0, 178.0, 112.0};
    const Color rust = {160.0, 78.0, 42.0};
    const Color rose = {206.0, 150.0, 118.0};

    // Broad cloudy tint.
    const double cloud = Fbm(u * 2.5 + 11.0, v * 2.5 + 7.0, 5, kSeed + 17u);
    Color c = Mix(cream, honey, SmoothStep(0.25, 0.75, cloud));

    // Main veins: zero crossings of a turbulent diagonal sine, thin and dark.
    const double turbulence = Fbm(u * 3.0, v * 3.0, 6, kSeed);
    const double phase = (u * 1.0 + v * 1.6) * 6.2831853 * 1.7 + turbulence * 6.0;
    const double main = std::fabs(std::sin(phase));
    const double width = 0.05 + 0.12 * Fbm(u * 6.0 + 3.0, v * 6.0, 3, kSeed + 29u);
    c = Mix(c, Mix(honey, rose, 0.6), 0.55 * (1.0 - SmoothStep(0.0, width * 4.0, main)));
    c = Mix(c, rust, 0.9 * (1.0 - SmoothStep(0.0, width, main)));

    // Fine secondary veins crossing the main ones.
    const double turbulence2 = Fbm(u * 6.0 + 40.0, v * 6.0 + 9.0, 5, kSeed + 51u);
    const double phase2 = (u * 2.2 - v * 0.9) * 6.2831853 * 1.5 + turbulence2 * 6.0;
    const double fine = std::fabs(std::sin(phase2));
    c = Mix(c, rose, 0.5 * (1.0 - SmoothStep(0.0, 0.1, fine)));
    return c;
}

// Bronze-toned wood whose grain runs along each frame member, meeting at mitred corners.
Color Frame(double x, double y) {
    const bool horizontal = std::fmin(y, kFace - y) < std::fmin(x, kFace - x);
    const double along = horizontal ? x : y, across = horizontal ? y : x;
    const uint32_t member = horizontal ? 0u : 1000u;
    const double grain = Fbm(along / 30.0, across / 2.5, 4, kSeed + 101u + member);
    const double figure = Fbm(along / 12.0, across / 12.0, 3, kSeed + 202u + member);
    const Color bronze = {164.0, 98.0, 48.0};
    const Color copper = {200.0, 126.0, 64.0};
    return Scale(Mix(bronze, copper, SmoothStep(0.2, 0.8, grain)), 0.92 + 0.16 * figure);
}

// Distance from the nearest face edge; the min of four gives mitred frame corners.
double EdgeDistance(double x, double y) { return std::fmin(std::fmin(x, y), std::fmin(kFace - x, kFace - y)); }

std::vector<uint8_t> Paint() {
    std::vector<uint8_t> rgb(kSize * kSize * 3);
    // Light from the upper left, a little in front of the face.
    const double lx = -0.45, ly = -0.45, lz = 0.77;
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            const double x = (px + 0.5) / kUnit, y = (py + 0.5) / kUnit;
            const double d = EdgeDistance(x, y);
            Color c;
            if (d < kFrameEnd) {
                // Shade the frame from the slope of its height profile.
                const double h = 6.0;
                const double dhx = FrameHeight(EdgeDistance(x + 0.5, y)) - FrameHeight(EdgeDistance(x - 0.5, y));
                const double dhy = FrameHeight(EdgeDistance(x, y + 0.5)) - FrameHeight(EdgeDistance(x, y - 0.5));
                const double nx = -dhx * h, ny = -dhy * h, nz = 1.0;
                const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
                const double lambert = (nx * lx + ny * ly + nz * lz) / len;
                const double occlusion = 0.7 + 0.3 * FrameHeight(d);
                c = Scale(Frame(x, y), Clamp(0.25 + 0.95 * lambert, 0.0, 1.6) * occlusion);
                // Thin gold inlay on the flat band.
                const double inlay = 1.0 - SmoothStep(0.0, 1.1, std::fabs(d - 11.5));
                c = Mix(c, Color{238.0, 196.0, 110.0}, 0.85 * inlay);
            } else {
                c = Marble(x, y);
                // Soft shadow that the frame casts onto the panel's upper and left sides.
                const double top = std::fmin(x, y) - kFrameEnd;
                c = Scale(c, 0.82 + 0.18 * SmoothStep(0.0, 5.0, top));
            }
            uint8_t* out = &rgb[(py * kSize + px) * 3];
            // Keep every channel well above 0: opaque black is the loader's colour key.
            out[0] = static_cast<uint8_t>(Clamp(c.r + 0.5, 24.0, 255.0));
            out[1] = static_cast<uint8_t>(Clamp(c.g + 0.5, 16.0, 255.0));
            out[2] = static_cast<uint8_t>(Clamp(c.b + 0.5, 12.0, 255.0));
        }
    }
    return rgb;
}

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    std::fprintf(stderr, "make_texture: %s\n", message);
    std::longjmp(error->jump, 1);
}

// Encodes into memory, so the file is written only once the whole image has encoded.
int EncodeJpeg(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& encoded) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return 0;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kSize;
    info.image_height = kSize;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.optimize_coding = TRUE;
    info.dct_method = JDCT_ISLOW;
    // Full-resolution chroma keeps the thin inlay and veins from bleeding colour.
    for (int i = 0; i < 3; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[info.next_scanline * kSize * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    encoded.assign(buffer, buffer + size);
    std::free(buffer);
    return 1;
}

// Decodes the result again to check what the program will see: no opaque black texel.
int CheckDecoded(const std::vector<uint8_t>& encoded) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return 0;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, encoded.data(), static_cast<unsigned long>(encoded.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> row(info.output_width * 3);
    long black = 0;
    int darkest = 255 * 3;
    double luma = 0.0;
    while (info.output_scanline < info.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
        for (unsigned x = 0; x < info.output_width; ++x) {
            const int r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
            if (r == 0 && g == 0 && b == 0) ++black;
            if (r + g + b < darkest) darkest = r + g + b;
            luma += 0.299 * r + 0.587 * g + 0.114 * b;
        }
    }
    const unsigned pixels = info.output_width * info.output_height;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::printf("textura: %d x %d, mean luma %.1f, darkest r+g+b %d, opaque black texels %ld\n", kSize, kSize,
                luma / pixels, darkest, black);
    return black == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_texture OUTPUT.jpg\n");
        return 2;
    }
    std::vector<uint8_t> encoded;
    if (!EncodeJpeg(Paint(), encoded)) return 1;
    if (!CheckDecoded(encoded)) {
        std::fprintf(stderr, "make_texture: the decoded image has opaque black texels\n");
        return 1;
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    if (std::fclose(file) != 0 || !ok) {
        std::fprintf(stderr, "make_texture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
