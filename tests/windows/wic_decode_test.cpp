// The WIC decoder of the Windows build against the Linux decoders: every mip
// level of both data files bit-identical to the golden sums, the same refusals
// of truncated and corrupt files, and no crash on the decoder corpus and its
// mutations within a bounded time. (The scan bounds: d3dx_scan_bounds_test.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"
#include "tests/windows/level_sums.h"
#include "tests/windows/windows_test_env.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One decode; a success must hand out a whole image, a failure an empty one.
void ExpectConsistentDecode(const Bytes& bytes, const std::string& what) {
    Image image;
    const HRESULT hr = DecodeImage(bytes.data(), bytes.size(), kMaxImageSide, &image);
    if (SUCCEEDED(hr)) {
        EXPECT_EQ(static_cast<size_t>(image.width) * image.height, image.pixels.size()) << what;
        EXPECT_GT(image.width, 0u) << what;
    } else {
        EXPECT_TRUE(image.pixels.empty()) << what;
        EXPECT_EQ(0u, image.width) << what;
    }
}

TEST(WicDecode, EveryLevelOfBothDataFilesMatchesTheLinuxDecoders) {
    const auto golden = ReadGolden();
    ASSERT_EQ(2u, golden.size()) << "expected the golden sums of textura.JPG and font.bmp";
    for (const auto& block : golden) {
        EXPECT_EQ(block.second, LevelSums(block.first.c_str())) << block.first;
        EXPECT_EQ(0u, block.second.find("level 0 ")) << block.first << " did not load on Linux";
    }
}

TEST(WicDecode, TruncatedAndCorruptFilesAreRefused) {
    const Bytes jpeg = ReadAll("data/textura.JPG"), bmp = ReadAll("data/font.bmp");
    ASSERT_GT(jpeg.size(), 1000u);
    ASSERT_GT(bmp.size(), 1000u);
    Bytes noEndMarker(jpeg.begin(), jpeg.end() - 2);
    Bytes badSegment = jpeg;
    badSegment[4] = 0xFF;  // the APP0 length now runs past the end of the file
    badSegment[5] = 0xFF;
    Bytes hugeBmp = bmp;
    hugeBmp[18 + 3] = 0x40;  // width 2^30
    Bytes zeroBmp = bmp;
    for (int i = 18; i < 26; ++i) zeroBmp[i] = 0;  // width and height 0
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"JPEG without its end marker", noEndMarker},
        {"JPEG segment past the end", badSegment},
        {"JPEG signature alone", Bytes(jpeg.begin(), jpeg.begin() + 2)},
        {"BMP cut short", Bytes(bmp.begin(), bmp.end() - 3)},
        {"BMP headers alone", Bytes(bmp.begin(), bmp.begin() + 54)},
        {"BMP of width 2^30", hugeBmp},
        {"BMP of size 0", zeroBmp},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"empty", Bytes()},
    };
    for (const Case& c : cases) {
        Image image;
        EXPECT_EQ(D3DXERR_INVALIDDATA, DecodeImage(c.bytes.data(), c.bytes.size(), kMaxImageSide, &image)) << c.what;
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
}

// The decoder corpus (KORVALEN_CORPUS: directories separated by ';') as it is,
// then byte mutations of it and of the data files until KORVALEN_FUZZ_SECONDS pass.
TEST(WicDecode, CorpusAndMutationsDecodeOrFailCleanly) {
    std::vector<Bytes> seeds = {ReadAll("data/textura.JPG"), ReadAll("data/font.bmp")};
    const char* corpus = std::getenv("KORVALEN_CORPUS");
    std::string dirs = corpus ? corpus : "";
    size_t files = 0;
    for (size_t start = 0; start < dirs.size();) {
        size_t end = dirs.find(';', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            if (!entry.is_regular_file()) continue;
            seeds.push_back(ReadAll(entry.path().string()));
            ExpectConsistentDecode(seeds.back(), entry.path().string());
            ++files;
        }
    }
    if (corpus) {
        EXPECT_GT(files, 0u) << "no corpus files in " << dirs;
    }

    const char* secondsText = std::getenv("KORVALEN_FUZZ_SECONDS");
    const int seconds = secondsText ? std::atoi(secondsText) : 5;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    uint32_t state = 0x2545F491u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int runs = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        Bytes bytes = seeds[next() % seeds.size()];
        if (bytes.empty()) continue;
        const int edits = 1 + next() % 8;
        for (int i = 0; i < edits; ++i) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
        if (next() % 4 == 0) bytes.resize(next() % bytes.size());
        ExpectConsistentDecode(bytes, "mutation " + std::to_string(runs));
        ++runs;
    }
    EXPECT_GT(runs, 0);
    std::printf("%zu corpus files, %d mutations\n", files, runs);
}

}  // namespace
