// D3DXCreateTextureFromFileExA against the recording device: the texture it
// creates, every level written into a system-memory copy and moved over with
// UpdateTexture, and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/d3dx8.h"
#include "tests/fakes/recording_device.h"
#include "tests/support/image_fixtures.h"

namespace {

// Texels and result codes are compared as this text, so a failed check prints 0xFF010000 rather
// than a decimal number. The longest result is ten characters and a terminator, which fits the
// 16-byte buffer.
std::string Hex(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", c);
    return text;
}

// The texel at (x, y) of a recorded level as an ARGB word (stored B, G, R, A).
uint32_t Texel(const RecordingTexture::Level& level, UINT x, UINT y) {
    // Recorded rows are packed with no padding, so the row stride is 4 * width bytes. In a level 4
    // texels wide, the texel at (1, 1) starts at byte (1 * 4 + 1) * 4 = 20. Neither coordinate is
    // checked against the level.
    const uint8_t* p = level.pixels.data() + (static_cast<size_t>(y) * level.width + x) * 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The call the texture holder makes.
HRESULT LoadAsTheHolderDoes(IDirect3DDevice8* device, const std::string& path, IDirect3DTexture8** texture) {
    // Width and height 0 take the size from the file, and D3DX_DEFAULT asks for levels down to 1 x
    // 1. The colour key 0xFF000000 makes opaque black transparent. Tests that need another size,
    // pool, filter or key call the loader directly.
    return D3DXCreateTextureFromFileExA(device, path.c_str(), 0, 0, D3DX_DEFAULT, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT,
                                        D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, texture);
}

// A non-null value that a failing call must overwrite with null.
IDirect3DTexture8* const kSentinel = reinterpret_cast<IDirect3DTexture8*>(0x1);

// Reference for sizes that halve exactly: each texel the rounded mean of the
// block above it, channel by channel.
std::vector<uint32_t> BlockAverage(const std::vector<uint32_t>& above, UINT width, UINT height, UINT bw, UINT bh) {
    // The block size must divide the level exactly, since a remainder at the right or bottom edge
    // would be dropped. The result is in row order, width / bw texels to a row, so it can be
    // passed back in as the next level's source.
    std::vector<uint32_t> out;
    for (UINT y = 0; y < height / bh; ++y) {
        for (UINT x = 0; x < width / bw; ++x) {
            uint32_t texel = 0;
            // Each channel is summed on its own, alpha included, so a carry cannot spill into its
            // neighbour. Colour is not weighted by alpha: a keyed texel pulls the colour towards
            // black as well as lowering the alpha.
            for (int shift = 0; shift < 32; shift += 8) {
                unsigned sum = 0;
                for (UINT j = 0; j < bh; ++j) {
                    for (UINT i = 0; i < bw; ++i) {
                        // Block (x, y) starts at column x * bw of row y * bh. With width 8 and 2 x
                        // 2 blocks, x = 1, y = 1, i = 0, j = 1 reads index (2 + 1) * 8 + 2 = 26.
                        sum += (above[(y * bh + j) * width + x * bw + i] >> shift) & 0xFF;
                    }
                }
                // Adding half the block's texel count before dividing rounds halves up: a sum of
                // 10 over four texels gives (10 + 2) / 4 = 3, where plain division would give 2.
                texel |= ((sum + bw * bh / 2) / (bw * bh)) << shift;
            }
            out.push_back(texel);
        }
    }
    return out;
}

// A texture whose locked rows are longer than their texels, as real drivers
// hand out: LockRect gives a staging copy with kPadding marker bytes after each
// row, UnlockRect checks the markers (clearing *paddingIntact when one was
// overwritten) and copies the texels into the recorded level. It can also fail
// the lock of one level.
class PaddedTexture : public IDirect3DTexture8 {
public:
    static constexpr int kPadding = 12;
    static constexpr uint8_t kMarker = 0xAB;
    // No reference is added: the wrapper takes over the one that came with inner. paddingIntact
    // points into the device that made the wrapper, so that device has to outlive it.
    PaddedTexture(RecordingTexture* inner, int failLockLevel, bool* paddingIntact)
        : inner(inner), failLockLevel(failLockLevel), paddingIntact(paddingIntact) {}
    ULONG AddRef() override { return inner->AddRef(); }
    // The wrapper keeps no count of its own and lives as long as the inner texture's count is
    // above zero. The count is held in a local because no member may be touched after delete this.
    ULONG Release() override {
        const ULONG count = inner->Release();
        if (count == 0) delete this;
        return count;
    }
    DWORD GetLevelCount() override { return inner->GetLevelCount(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return inner->GetLevelDesc(level, desc); }
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
        // This test comes before the inner lock, so a forced failure leaves no LockRect entry in
        // the log and no level locked. The device's default of -1 matches no level of a chain.
        if (static_cast<int>(level) == failLockLevel) return D3DERR_INVALIDCALL;
        D3DLOCKED_RECT recorded;
        // The inner texture is locked as well so that the call is recorded, but its pointer is not
        // handed on: the caller gets the staging copy instead.
        const HRESULT hr = inner->LockRect(level, &recorded, rect, flags);
        if (FAILED(hr)) return hr;
        const RecordingTexture::Level& l = inner->levels[level];
        // The whole buffer is filled with the marker, texels included, so a texel the loader fails
        // to write reaches the recorded level as 0xAB bytes. An 8 x 4 level gets a pitch of 44 and
        // 176 bytes. The buffer spans the full level whatever rect says, and there is one per
        // texture, so a level must be unlocked before the next is locked.
        staging.assign((4 * l.width + kPadding) * l.height, kMarker);
        locked->Pitch = static_cast<INT>(4 * l.width + kPadding);
        locked->pBits = staging.data();
        return hr;
    }
    // The level must be the one last locked, because staging is read with this level's width and
    // height.
    HRESULT UnlockRect(UINT level) override {
        RecordingTexture::Level& l = inner->levels[level];
        const size_t pitch = 4 * l.width + kPadding;
        for (UINT y = 0; y < l.height; ++y) {
            // For a level 8 texels wide this checks bytes 32 to 43 of each row. The flag can only
            // go from true to false, so one overwritten marker in any level still shows at the end
            // of the load.
            for (size_t i = 4 * l.width; i < pitch; ++i) {
                *paddingIntact = *paddingIntact && staging[y * pitch + i] == kMarker;
            }
            // Only the texels are copied, which turns the padded rows back into the packed rows
            // that Texel and the level comparisons expect.
            std::copy(staging.begin() + y * pitch, staging.begin() + y * pitch + 4 * l.width,
                      l.pixels.begin() + y * 4 * l.width);
        }
        return inner->UnlockRect(level);
    }
    RecordingTexture* inner;
    int failLockLevel;
    bool* paddingIntact;
    std::vector<uint8_t> staging;

private:
    // Being private, the destructor can be reached only through Release, so a PaddedTexture has to
    // be made with new.
    ~PaddedTexture() override = default;
};

// Hands out its system-memory textures, the ones the loader locks, as PaddedTextures.
class PaddedPitchDevice : public RecordingDevice {
public:
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override {
        IDirect3DTexture8* inner = nullptr;
        // The base class creates and records the plain texture, so device.textures holds the inner
        // textures and tests read their levels there, not through the wrapper.
        const HRESULT hr = RecordingDevice::CreateTexture(width, height, levels, usage, format, pool, &inner);
        *texture = inner;
        if (SUCCEEDED(hr) && pool == D3DPOOL_SYSTEMMEM) {
            // failLockLevel is copied into the wrapper here, so a test must set it before it calls
            // the loader. Default-pool textures are handed out unwrapped.
            wrappers.push_back(new PaddedTexture(static_cast<RecordingTexture*>(inner), failLockLevel, &paddingIntact));
            *texture = wrappers.back();
        }
        return hr;
    }
    HRESULT UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* destination) override {
        for (PaddedTexture* wrapper : wrappers) {
            // The base class must receive its own recording texture, so a wrapper is swapped for
            // its inner. Wrappers already released stay in the list, but they are only compared by
            // address: inner is read on a match, and then the wrapper is the source of this very
            // call.
            if (source == static_cast<IDirect3DBaseTexture8*>(wrapper)) source = wrapper->inner;
        }
        return RecordingDevice::UpdateTexture(source, destination);
    }
    int failLockLevel = -1;
    std::vector<PaddedTexture*> wrappers;  // each deletes itself on its last Release
    bool paddingIntact = true;
};

class D3dxTexture : public ::testing::Test {
protected:
    // Runs after each test body, while the device still exists. It sees only the fixture's device:
    // a test that makes its own must check that device's liveObjects itself.
    void TearDown() override {
        EXPECT_EQ(0, device.liveObjects) << "expected every texture released, got " << device.liveObjects << " alive";
    }
    RecordingDevice device;
    TempDir dir;
};

// Inside 8 x 4 no channel leaves the byte range: red runs up to 215, green up to 187 and blue down
// to 88. The formula gives each position its own colour, so swapped rows, columns or channels
// change the result. The two near-black texels show that the key must match exactly.
uint32_t Bmp8x4Color(int x, int y) {
    if (x == 0 && y == 0) return 0xFF000000;  // keyed
    if (x == 1 && y == 0) return 0xFF010000;  // near black, kept
    if (x == 2 && y == 0) return 0xFF000001;  // near black, kept
    return D3DCOLOR_ARGB(0xFF, 30 * x + 5, 60 * y + 7, 255 - 20 * x - 9 * y);
}

TEST_F(D3dxTexture, BmpMakesAKeyedBoxFilteredChain) {
    const std::string path = dir.Write("font.bmp", MakeBmp(8, 4, BmpOptions(), Bmp8x4Color));
    IDirect3DTexture8* texture = kSentinel;
    ASSERT_EQ(D3D_OK, LoadAsTheHolderDoes(&device, path, &texture));
    ASSERT_NE(nullptr, texture);
    // Direct3D 8 locks no default-pool texture that is not dynamic: the levels
    // go into a system-memory texture, which UpdateTexture copies over.
    ASSERT_EQ(2u, device.textures.size());
    // Textures are listed in order of creation: first the one handed out, then its system-memory
    // source. The log counts from 1, so textures[1] here is tex2 in the calls below.
    RecordingTexture* recorded = device.textures[0];
    EXPECT_EQ(texture, recorded);
    EXPECT_EQ(D3DPOOL_DEFAULT, recorded->pool);
    EXPECT_EQ(0u, recorded->usage);
    EXPECT_EQ(D3DPOOL_SYSTEMMEM, device.textures[1]->pool);
    EXPECT_EQ(D3DFMT_A8R8G8B8, recorded->format) << "a format with alpha, so the key shows";
    EXPECT_EQ((std::vector<std::string>{"CreateTexture 8 4 4", "CreateTexture 8 4 4"}), device.Calls("CreateTexture"));

    const std::vector<std::string> expectedLocks = {"LockRect tex2 0 0", "LockRect tex2 1 0", "LockRect tex2 2 0",
                                                    "LockRect tex2 3 0"};
    const std::vector<std::string> expectedUnlocks = {"UnlockRect tex2 0", "UnlockRect tex2 1", "UnlockRect tex2 2",
                                                      "UnlockRect tex2 3"};
    EXPECT_EQ(expectedLocks, device.Calls("LockRect"));
    EXPECT_EQ(expectedUnlocks, device.Calls("UnlockRect"));
    // The copy comes after the last level is written, and the source goes right after.
    const std::vector<std::string> tail(device.log.end() - 3, device.log.end());
    EXPECT_EQ((std::vector<std::string>{"UnlockRect tex2 3", "UpdateTexture tex2 tex1", "Release tex2"}), tail);
    EXPECT_EQ(1, device.liveObjects) << "only the texture handed out is alive";

    std::vector<uint32_t> expected;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // A keyed texel loses its colour and its alpha, and this happens before the smaller
            // levels are made, so the key also shows in their averages.
            expected.push_back(x == 0 && y == 0 ? 0x00000000 : Bmp8x4Color(x, y));
        }
    }
    const UINT sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    ASSERT_EQ(4u, recorded->levels.size());
    for (UINT level = 0; level < 4; ++level) {
        const RecordingTexture::Level& l = recorded->levels[level];
        ASSERT_EQ(sizes[level][0], l.width);
        ASSERT_EQ(sizes[level][1], l.height);
        if (level > 0) {
            // Width halves at every step, but height stops at 1, so the last step from 2 x 1 to 1
            // x 1 averages a block one row high.
            const UINT bh = sizes[level - 1][1] / sizes[level][1];
            // Each level is averaged from the rounded level above, not from the full image. The
            // first texel of level 1 covers the keyed texel, 0xFF010000, 0xFF0543F6 and
            // 0xFF2343E2: alpha is (765 + 2) / 4 = 0xBF and red (41 + 2) / 4 = 0x0A, giving
            // 0xBF0A2276.
            expected = BlockAverage(expected, sizes[level - 1][0], sizes[level - 1][1], 2, bh);
        }
        for (UINT y = 0; y < l.height; ++y) {
            for (UINT x = 0; x < l.width; ++x) {
                EXPECT_EQ(Hex(expected[y * l.width + x]), Hex(Texel(l, x, y)))
                    << "level " << level << " texel " << x << "," << y;
            }
        }
    }
    texture->Release();
}

TEST_F(D3dxTexture, JpegLoadsWhateverItsName) {
    const D3DCOLOR quadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const Bytes jpeg = MakeJpeg(16, 16, JpegColor::YCbCr, true, [&](int x, int y) {
        // Each quadrant is 8 x 8 texels: (12, 4) gives 0 * 2 + 1 = 1, the green one checked below.
        const D3DCOLOR c = quadrants[(y / 8) * 2 + x / 8];
        return std::vector<uint8_t>{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                    static_cast<uint8_t>(c)};
    });
    // The same bytes go under a fitting, a wrong and no extension, so the loader has to tell the
    // format from the content.
    for (const char* name : {"textura.JPG", "picture.bmp", "noextension"}) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3D_OK, LoadAsTheHolderDoes(&device, dir.Write(name, jpeg), &texture)) << name;
        // The three loads share one device, so back() is needed to reach this load's textures. It
        // is the system-memory source, created last, and its levels hold what the loader wrote.
        RecordingTexture* recorded = device.textures.back();
        ASSERT_EQ(5u, recorded->levels.size()) << name;
        // The 1 x 1 level is the mean of the four quadrants: 0xFF, 0x80, 0x80, 0x80.
        const uint32_t mean = Texel(recorded->levels[4], 0, 0);
        for (int shift = 0; shift < 24; shift += 8) {
            const int channel = (mean >> shift) & 0xFF;
            // JPEG is lossy, so colours get a tolerance of 3. Alpha does not come from the file
            // and is checked exactly.
            EXPECT_NEAR(0x80, channel, 3) << name << ": expected mean channel near 0x80, got " << Hex(mean);
        }
        EXPECT_EQ(0xFFu, mean >> 24) << name;
        EXPECT_EQ(0xFFu, Texel(recorded->levels[0], 12, 4) >> 24) << name;
        EXPECT_NEAR(0xFF, (Texel(recorded->levels[0], 12, 4) >> 8) & 0xFF, 3) << name << ": green quadrant";
        texture->Release();
    }
}

TEST_F(D3dxTexture, AllBlackImageIsTransparentBlackAtEveryLevel) {
    const std::string path = dir.Write("black.bmp", MakeBmp(4, 4, BmpOptions(), [](int, int) { return 0u; }));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, LoadAsTheHolderDoes(&device, path, &texture));
    // textures[0] is the texture handed out, so zero bytes here cover the filtering of transparent
    // texels and the copy by UpdateTexture.
    for (const RecordingTexture::Level& level : device.textures[0]->levels) {
        for (size_t i = 0; i < level.pixels.size(); ++i) {
            ASSERT_EQ(0, level.pixels[i]) << "level " << level.width << "x" << level.height << " byte " << i;
        }
    }
    texture->Release();
}

TEST_F(D3dxTexture, GivenSizeAndLevelCountAreHonoured) {
    const std::string path = dir.Write("image.bmp", MakeBmp(8, 4, BmpOptions(), Bmp8x4Color));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileExA(&device, path.c_str(), 4, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                   D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0, nullptr, nullptr, &texture));
    // A full chain for 4 x 2 would have three levels (4 x 2, 2 x 1, 1 x 1), so the 2 shows that
    // the level count given was used.
    EXPECT_EQ((std::vector<std::string>{"CreateTexture 4 2 2", "CreateTexture 4 2 2"}), device.Calls("CreateTexture"));
    std::vector<uint32_t> source;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            source.push_back(Bmp8x4Color(x, y));  // colour key 0: nothing keyed
        }
    }
    const std::vector<uint32_t> expected = BlockAverage(source, 8, 4, 2, 2);
    const RecordingTexture::Level& top = device.textures[0]->levels.at(0);
    // The 4 x 2 level has eight texels in row order: i = 6 is the texel at (2, 1).
    for (UINT i = 0; i < 8; ++i) {
        EXPECT_EQ(Hex(expected[i]), Hex(Texel(top, i % 4, i / 4))) << "resized texel " << i;
    }
    texture->Release();

    // An odd target size and more levels than the chain has.
    ASSERT_EQ(D3D_OK,
              D3DXCreateTextureFromFileExA(&device, path.c_str(), 3, 5, 99, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT,
                                           D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, &texture));
    // Halving rounds down and stops at 1: 3 x 5, 1 x 2, 1 x 1. The 99 levels asked for are cut to
    // those three.
    EXPECT_EQ("CreateTexture 3 5 3", device.Calls("CreateTexture").back());
    texture->Release();
}

TEST_F(D3dxTexture, BadFilesFailWithoutCreatingATexture) {
    const Bytes jpeg = MakeJpeg(16, 16, JpegColor::YCbCr, false, [](int, int) {
        return std::vector<uint8_t>{9, 9, 9};
    });
    const Bytes bmp = MakeBmp(5, 5, BmpOptions(), [](int, int) { return 0xFF123456u; });
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing file", dir.Path("missing.JPG")},
        {"empty file", dir.Write("empty.JPG", {})},
        {"text named .JPG", dir.Write("text.JPG", Bytes{'h', 'e', 'l', 'l', 'o', '\n'})},
        {"truncated JPEG", dir.Write("cut.JPG", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2))},
        {"truncated BMP", dir.Write("cut.bmp", Bytes(bmp.begin(), bmp.end() - 3))},
        {"a directory", dir.Path("")},
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* texture = kSentinel;
        const HRESULT hr = LoadAsTheHolderDoes(&device, c.path, &texture);
        EXPECT_EQ(Hex(static_cast<uint32_t>(D3DXERR_INVALIDDATA)), Hex(static_cast<uint32_t>(hr))) << c.name;
        EXPECT_EQ(nullptr, texture) << c.name;
    }
    // The log gathers the calls of all the cases, so one check after the loop covers each of them.
    EXPECT_TRUE(device.Calls("CreateTexture").empty())
        << "expected no texture created, got " << device.Calls("CreateTexture").size();
}

// Images larger than the device's textures (GetDeviceCaps) are refused from
// their header: no texture is made and the pixels are never decoded.
TEST_F(D3dxTexture, ImagesBeyondTheDevicesLargestTextureAreRefused) {
    // The limit is inclusive: the cases below expect 64 to load and 65 to be refused, in width and
    // in height. It has to be set before the loader asks for the caps.
    device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = 64;
    struct Case {
        const char* name;
        std::string path;
        HRESULT expected;
    };
    const auto grey = [](int, int) { return std::vector<uint8_t>{0x80, 0x80, 0x80}; };
    const Case cases[] = {
        {"JPEG as wide as the largest", dir.Write("wide.JPG", MakeJpeg(64, 8, JpegColor::YCbCr, false, grey)), D3D_OK},
        {"JPEG one wider", dir.Write("wider.JPG", MakeJpeg(65, 8, JpegColor::YCbCr, false, grey)), D3DXERR_INVALIDDATA},
        {"progressive JPEG one taller", dir.Write("taller.JPG", MakeJpeg(8, 65, JpegColor::YCbCr, true, grey)),
         D3DXERR_INVALIDDATA},
        {"BMP one wider", dir.Write("wider.bmp", MakeBmp(65, 4, BmpOptions(), Bmp8x4Color)), D3DXERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, the caps query and the textures of earlier cases would count against
        // this one.
        device.log.clear();
        IDirect3DTexture8* texture = kSentinel;
        const HRESULT hr = LoadAsTheHolderDoes(&device, c.path, &texture);
        EXPECT_EQ(Hex(static_cast<uint32_t>(c.expected)), Hex(static_cast<uint32_t>(hr)));
        EXPECT_EQ(std::vector<std::string>{"GetDeviceCaps"}, device.Calls("GetDeviceCaps"));
        if (SUCCEEDED(hr)) {
            ASSERT_NE(nullptr, texture);
            texture->Release();
        } else {
            EXPECT_EQ(nullptr, texture);
            EXPECT_TRUE(device.Calls("CreateTexture").empty());
        }
    }
    // A size asked for beyond the largest is the caller's error.
    IDirect3DTexture8* texture = kSentinel;
    // The file is the 64-wide one that loaded above, so only the requested width of 128 breaks the
    // limit. The two results tell the causes apart: D3DERR_INVALIDCALL for an argument,
    // D3DXERR_INVALIDDATA for a file.
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileExA(&device, cases[0].path.c_str(), 128, 0, D3DX_DEFAULT, 0,
                                                               D3DFMT_R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_BOX,
                                                               D3DX_FILTER_BOX, 0, nullptr, nullptr, &texture));
    EXPECT_EQ(nullptr, texture);
}

TEST_F(D3dxTexture, RowsFollowTheLockedPitch) {
    const std::string path = dir.Write("image.bmp", MakeBmp(8, 4, BmpOptions(), Bmp8x4Color));
    IDirect3DTexture8* plain = nullptr;
    ASSERT_EQ(D3D_OK, LoadAsTheHolderDoes(&device, path, &plain));
    // The same file is loaded on both devices and the plain one gives the reference. A loader that
    // took 32 bytes per row instead of the pitch of 44 would start row 1 inside the padding of row
    // 0, spoiling both the markers and the texels.
    PaddedPitchDevice paddedDevice;
    IDirect3DTexture8* padded = nullptr;
    ASSERT_EQ(D3D_OK, LoadAsTheHolderDoes(&paddedDevice, path, &padded));
    ASSERT_EQ(1u, paddedDevice.wrappers.size()) << "one system-memory texture locked";
    EXPECT_TRUE(paddedDevice.paddingIntact) << "expected the bytes past each row untouched";
    const RecordingTexture* expected = device.textures[0];
    const RecordingTexture* got = paddedDevice.textures[0];
    ASSERT_EQ(expected->levels.size(), got->levels.size());
    for (size_t level = 0; level < got->levels.size(); ++level) {
        EXPECT_TRUE(expected->levels[level].pixels == got->levels[level].pixels)
            << "level " << level << ": expected the same texels as with unpadded rows";
    }
    plain->Release();
    padded->Release();
    EXPECT_EQ(0, paddedDevice.liveObjects);
}

TEST_F(D3dxTexture, LockFailureReleasesTheTexture) {
    const std::string path = dir.Write("image.bmp", MakeBmp(8, 4, BmpOptions(), Bmp8x4Color));
    PaddedPitchDevice failing;
    // Level 2 of four fails, so two levels are already written and both textures exist when the
    // loader has to give up.
    failing.failLockLevel = 2;
    IDirect3DTexture8* texture = kSentinel;
    EXPECT_EQ(Hex(static_cast<uint32_t>(D3DERR_INVALIDCALL)),
              Hex(static_cast<uint32_t>(LoadAsTheHolderDoes(&failing, path, &texture))));
    EXPECT_EQ(nullptr, texture);
    EXPECT_EQ(2u, failing.textures.size());
    EXPECT_EQ(0, failing.liveObjects) << "expected the texture and its half-written source released";
    // Levels 0 and 1 were unlocked before the failure. Level 2 was never locked and so must not be
    // unlocked, and level 3 is not tried.
    EXPECT_EQ((std::vector<std::string>{"UnlockRect tex2 0", "UnlockRect tex2 1"}), failing.Calls("UnlockRect"));
    EXPECT_TRUE(failing.Calls("UpdateTexture").empty()) << "nothing copied from a half-written source";
}

TEST_F(D3dxTexture, DeviceFailureIsPassedOn) {
    const std::string path = dir.Write("image.bmp", MakeBmp(4, 4, BmpOptions(), Bmp8x4Color));
    struct Case {
        const char* what;
        // Counts CreateTexture calls from 1, the texture first and its source second; 0 lets every
        // call through.
        int failCreateTextureAt;
        bool failUpdateTexture;
        HRESULT expected;
    };
    const Case cases[] = {
        {"the texture not created", 1, false, D3DERR_OUTOFVIDEOMEMORY},
        {"its system-memory source not created", 2, false, D3DERR_OUTOFVIDEOMEMORY},
        {"the copy refused", 0, true, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        RecordingDevice failing;
        failing.failCreateTextureAt = c.failCreateTextureAt;
        failing.failUpdateTexture = c.failUpdateTexture;
        IDirect3DTexture8* texture = kSentinel;
        EXPECT_EQ(Hex(static_cast<uint32_t>(c.expected)),
                  Hex(static_cast<uint32_t>(LoadAsTheHolderDoes(&failing, path, &texture))))
            << c.what;
        EXPECT_EQ(nullptr, texture) << c.what;
        // In the second and third cases the texture already exists when the failure comes, so the
        // loader has to release it before it returns.
        EXPECT_EQ(0, failing.liveObjects) << c.what << ": nothing left alive";
        // The next attempt is not affected.
        failing.failUpdateTexture = false;
        // failCreateTextureAt can stay set, since it names a single call that the first attempt
        // has used up. failUpdateTexture is a lasting switch and had to be cleared.
        ASSERT_EQ(D3D_OK, LoadAsTheHolderDoes(&failing, path, &texture)) << c.what;
        texture->Release();
    }
}

TEST_F(D3dxTexture, LockablePoolsAreWrittenDirectly) {
    // Managed, system-memory and dynamic textures take LockRect themselves: no copy.
    const std::string path = dir.Write("image.bmp", MakeBmp(4, 4, BmpOptions(), Bmp8x4Color));
    struct Case {
        const char* what;
        D3DPOOL pool;
        DWORD usage;
    };
    const Case cases[] = {{"managed", D3DPOOL_MANAGED, 0},
                          {"system memory", D3DPOOL_SYSTEMMEM, 0},
                          {"dynamic", D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC}};
    for (const Case& c : cases) {
        RecordingDevice direct;
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3D_OK,
                  D3DXCreateTextureFromFileExA(&direct, path.c_str(), 0, 0, D3DX_DEFAULT, c.usage, D3DFMT_A8R8G8B8,
                                               c.pool, D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0, nullptr, nullptr, &texture))
            << c.what;
        ASSERT_EQ(1u, direct.textures.size()) << c.what;
        EXPECT_EQ(c.pool, direct.textures[0]->pool) << c.what;
        // A 4 x 4 image has three levels, each locked once on the texture itself, which is tex1 as
        // the sole texture created.
        EXPECT_EQ(3u, direct.Calls("LockRect tex1").size()) << c.what;
        EXPECT_TRUE(direct.Calls("UpdateTexture").empty()) << c.what;
        texture->Release();
    }
}

TEST_F(D3dxTexture, InvalidArgumentsAreRefusedBeforeAnyWork) {
    const std::string path = dir.Write("image.bmp", MakeBmp(4, 4, BmpOptions(), Bmp8x4Color));
    struct Case {
        const char* name;
        IDirect3DDevice8* device;
        const char* file;
        UINT width;
        D3DFORMAT format;
        DWORD filter, mipFilter;
    };
    // Each case spoils one argument of an otherwise valid call, so the refusal can be traced to
    // it. A new case should keep to that.
    const Case cases[] = {
        {"null device", nullptr, path.c_str(), 0, D3DFMT_R8G8B8, D3DX_FILTER_BOX, D3DX_FILTER_BOX},
        {"null file name", &device, nullptr, 0, D3DFMT_R8G8B8, D3DX_FILTER_BOX, D3DX_FILTER_BOX},
        {"point filter", &device, path.c_str(), 0, D3DFMT_R8G8B8, D3DX_FILTER_POINT, D3DX_FILTER_BOX},
        {"linear mip filter", &device, path.c_str(), 0, D3DFMT_R8G8B8, D3DX_FILTER_BOX, D3DX_FILTER_LINEAR},
        {"16-bit format", &device, path.c_str(), 0, D3DFMT_R5G6B5, D3DX_FILTER_BOX, D3DX_FILTER_BOX},
        {"width past the limit", &device, path.c_str(), 20000, D3DFMT_R8G8B8, D3DX_FILTER_BOX, D3DX_FILTER_BOX},
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* texture = kSentinel;
        const HRESULT hr =
            D3DXCreateTextureFromFileExA(c.device, c.file, c.width, 0, D3DX_DEFAULT, 0, c.format, D3DPOOL_DEFAULT,
                                         c.filter, c.mipFilter, 0xFF000000, nullptr, nullptr, &texture);
        EXPECT_EQ(Hex(static_cast<uint32_t>(D3DERR_INVALIDCALL)), Hex(static_cast<uint32_t>(hr))) << c.name;
        EXPECT_EQ(nullptr, texture) << c.name;
    }
    // With no result pointer there is nowhere to store null, so the return code is the only sign
    // of failure.
    EXPECT_EQ(D3DERR_INVALIDCALL, LoadAsTheHolderDoes(&device, path, nullptr)) << "null result pointer";
    EXPECT_TRUE(device.Calls("CreateTexture").empty());
}

}  // namespace
