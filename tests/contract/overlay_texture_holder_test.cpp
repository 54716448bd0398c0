// TextureHolder against the recording device with the real texture loader:
// stage-0 filters before creation (also when it fails), the creation itself
// with its colour key, binding, and release.
#include "overlay/texture_holder.h"
#include "tests/contract/overlay_fixture.h"

namespace {

using TextureHolderTest = OverlayDeviceTest;

// The tests load images through TextureHolder and read the outcome from the recording device's
// log, stage states, textures and live-object count. A successful Load returns 1 and adds two
// records in a fixed order, first the holder's texture and then the system-memory copy source,
// which is released before Load returns; the indexes used below depend on that order. Load sets
// the filters before it tries the creation, so they change even when it returns 0. Bind passes on
// the holder's pointer, null included, and the destructor gives the texture back.
TEST_F(TextureHolderTest, LoadSetsFiltersThenCreatesTheTextureFromTheImage) {
    TextureHolder holder;
    EXPECT_EQ(nullptr, holder.texture);
    ASSERT_EQ(1, holder.Load(atlas.c_str(), 3));
    ASSERT_GE(device->log.size(), 5u);
    const std::vector<std::string> filters(device->log.begin(), device->log.begin() + 3);
    EXPECT_EQ((std::vector<std::string>{"SetTextureStageState 0 MINFILTER D3DTEXF_LINEAR",
                                        "SetTextureStageState 0 MAGFILTER D3DTEXF_LINEAR",
                                        "SetTextureStageState 0 MIPFILTER D3DTEXF_LINEAR"}),
              filters);
    EXPECT_EQ("GetDeviceCaps", device->log[3]) << "the loader asks for the largest texture";
    EXPECT_EQ("CreateTexture 32 32 6", device->log[4]) << "size from the image, whole mip chain";
    ASSERT_EQ(2u, device->textures.size()) << "the texture and the system-memory copy it was filled from";
    EXPECT_EQ(static_cast<IDirect3DTexture8*>(device->textures[0]), holder.texture);
    EXPECT_EQ(D3DPOOL_DEFAULT, device->textures[0]->pool);
    EXPECT_EQ(0u, device->textures[1]->refCount) << "the copy source is released once copied";
    EXPECT_EQ(6u, device->textures[0]->GetLevelCount());
    EXPECT_EQ(0xFF, device->textures[0]->levels[5].pixels[2]) << "white image, red byte of the 1 x 1 level";
}

// The holder's colour key is opaque black: only those texels lose their alpha
// in the level written through the device; every other texel stays opaque.
TEST_F(TextureHolderTest, ColourKeyMakesOpaqueBlackTransparentAndNothingElse) {
    // The keyed texel is off both diagonals, so an image loaded upside down would show it at (1,
    // 1) and one with swapped axes at (2, 1).
    const int kKeyedX = 1, kKeyedY = 2;
    // Red 0xC0 and blue 0x40 differ, which lets the checks below notice swapped channels.
    const std::string image = dir.Write("keyed.bmp", MakeBmp(4, 4, BmpOptions(), [=](int x, int y) {
                                            return x == kKeyedX && y == kKeyedY ? 0xFF000000u : 0xFFC08040u;
                                        }));
    TextureHolder holder;
    ASSERT_EQ(1, holder.Load(image.c_str(), 3));
    // Fatal on purpose: the next lines index into the vector, which must not happen when it is
    // shorter.
    ASSERT_EQ(2u, device->textures.size()) << "the texture and the system-memory copy it was filled from";
    const RecordingTexture* texture = device->textures[0];
    EXPECT_EQ(D3DFMT_A8R8G8B8, texture->format) << "a format with alpha, for the key";
    const RecordingTexture::Level& top = texture->levels.at(0);
    ASSERT_EQ(4u, top.width);
    ASSERT_EQ(4u, top.height);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Texels are four bytes in the order B, G, R, A with no row padding, so the keyed
            // texel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
            const uint8_t* bgra = &top.pixels[(size_t(y) * top.width + x) * 4];
            const bool keyed = x == kKeyedX && y == kKeyedY;
            // The alpha check is the one that shows the key at work: red and blue of the keyed
            // texel were 0 in the image already.
            EXPECT_EQ(keyed ? 0x00 : 0xFF, bgra[3]) << "alpha of texel (" << x << ", " << y << ")";
            EXPECT_EQ(keyed ? 0x00 : 0xC0, bgra[2]) << "red of texel (" << x << ", " << y << ")";
            EXPECT_EQ(keyed ? 0x00 : 0x40, bgra[0]) << "blue of texel (" << x << ", " << y << ")";
        }
}

TEST_F(TextureHolderTest, MipFilterFollowsTheQuality) {
    // Quality 2 gives point and 3 gives linear mip filtering; the other values tried, 4 and -1
    // among them, give none.
    const struct {
        int quality;
        DWORD mipFilter;
    } cases[] = {{0, D3DTEXF_NONE},   {1, D3DTEXF_NONE}, {2, D3DTEXF_POINT},
                 {3, D3DTEXF_LINEAR}, {4, D3DTEXF_NONE}, {-1, D3DTEXF_NONE}};
    // The device keeps its states from one case to the next, so quality 4 after quality 3 shows
    // that Load really writes D3DTEXF_NONE over the earlier linear filter.
    for (const auto& c : cases) {
        TextureHolder holder;
        EXPECT_EQ(1, holder.Load(atlas.c_str(), c.quality));
        EXPECT_EQ(c.mipFilter, device->stageState[0][D3DTSS_MIPFILTER]) << "quality " << c.quality;
        EXPECT_EQ(DWORD(D3DTEXF_LINEAR), device->stageState[0][D3DTSS_MINFILTER]);
        EXPECT_EQ(DWORD(D3DTEXF_LINEAR), device->stageState[0][D3DTSS_MAGFILTER]);
        // The newest record is the copy source, already released but readable, and it has the 32,
        // 16, 8, 4, 2, 1 chain too.
        EXPECT_EQ(6u, device->textures.back()->GetLevelCount()) << "the whole chain whatever the quality";
    }
}

TEST_F(TextureHolderTest, FailedCreationLeavesHolderEmptyButFiltersSet) {
    struct Case {
        const char* what;
        bool missingFile;
        bool deviceRefuses;
    };
    const Case cases[] = {{"missing file", true, false}, {"device refuses the texture", false, true}};
    for (const Case& c : cases) {
        // The switch counts creations over the device's whole life, so the next call is the count
        // so far plus one; 0 turns it off.
        device->failCreateTextureAt = c.deviceRefuses ? device->createTextureCalls + 1 : 0;
        // Point filters are put back before each case; otherwise the linear filters left by the
        // first case would satisfy the checks of the second.
        device->stageState[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
        device->stageState[0][D3DTSS_MIPFILTER] = D3DTEXF_POINT;
        TextureHolder holder;
        const std::string file = c.missingFile ? dir.Path("absent.bmp") : atlas;
        EXPECT_EQ(0, holder.Load(file.c_str(), 3)) << c.what;
        EXPECT_EQ(nullptr, holder.texture) << c.what;
        EXPECT_EQ(DWORD(D3DTEXF_LINEAR), device->stageState[0][D3DTSS_MINFILTER]) << c.what;
        EXPECT_EQ(DWORD(D3DTEXF_LINEAR), device->stageState[0][D3DTSS_MIPFILTER]) << c.what;
        EXPECT_EQ(0, device->liveObjects) << c.what << ": nothing left alive";
        // A stage that is already null could not show that Bind wrote to it. The device pointer
        // serves as a non-null marker and is only compared.
        device->stageTexture[0] = reinterpret_cast<IDirect3DBaseTexture8*>(device);  // something to clear
        holder.Bind(0);
        EXPECT_EQ(nullptr, device->stageTexture[0]) << c.what << ": an empty holder clears the stage";
    }
}

TEST_F(TextureHolderTest, BindPutsTheTextureOnTheStage) {
    TextureHolder empty;
    device->stageTexture[0] = reinterpret_cast<IDirect3DBaseTexture8*>(device);  // something to clear
    empty.Bind(0);
    EXPECT_EQ("SetTexture 0 null", device->log.back());
    EXPECT_EQ(nullptr, device->stageTexture[0]);

    TextureHolder holder;
    ASSERT_EQ(1, holder.Load(atlas.c_str(), 3));
    EXPECT_EQ(D3D_OK, holder.Bind(0));
    // The holder's texture is tex1 because it is created before the copy source.
    EXPECT_EQ("SetTexture 0 tex1", device->log.back());
    EXPECT_EQ(static_cast<IDirect3DBaseTexture8*>(holder.texture), device->stageTexture[0]);
}

TEST_F(TextureHolderTest, DestructorReleasesTheTexture) {
    {
        TextureHolder holder;
        ASSERT_EQ(1, holder.Load(atlas.c_str(), 3));
        // The copy source is already gone, so the holder's texture is the one object alive.
        EXPECT_EQ(1, device->liveObjects);
    }
    EXPECT_EQ(0, device->liveObjects);
    EXPECT_EQ(0u, device->textures[0]->refCount);
    // A second Release would add a line "Release tex1 released", which this search text matches as
    // well, so the count would be 2.
    EXPECT_EQ(1u, device->Calls("Release tex1").size()) << "released exactly once";
    // This total includes the copy source's release, so it is taken just before the empty holder
    // comes and goes and then compared unchanged.
    const size_t releases = device->Calls("Release").size();
    { TextureHolder never; }
    EXPECT_EQ(releases, device->Calls("Release").size()) << "an empty holder releases nothing";
}

TEST_F(TextureHolderTest, SecondLoadReplacesTheFirstTexture) {
    TextureHolder holder;
    ASSERT_EQ(1, holder.Load(atlas.c_str(), 3));
    // Loading into a holder that is already filled must release the old texture, since its pointer
    // is overwritten.
    ASSERT_EQ(1, holder.Load(atlas.c_str(), 2));
    EXPECT_EQ(1, device->liveObjects) << "the first texture is not leaked";
    // Each load makes its texture and then its system-memory copy source.
    EXPECT_EQ(static_cast<IDirect3DTexture8*>(device->textures[2]), holder.texture);
    // The filter follows the second call's quality 2, not the earlier 3.
    EXPECT_EQ(DWORD(D3DTEXF_POINT), device->stageState[0][D3DTSS_MIPFILTER]);
}

}  // namespace
