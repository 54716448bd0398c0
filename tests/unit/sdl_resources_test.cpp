// Icon 101's pictures in the SDL driver, which need no video: its two images
// decode to an emblem on a transparent ground. (The handles are the core's.)
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/win32/sdl/sdl_icon.h"
#include "platform/win32.h"

namespace {

// The icon group holds a 32 x 32 and a 16 x 16 image of at most 16 colours:
// transparent corners, an opaque emblem filling the middle, the same
// picture at both sizes.
TEST(SdlResources, Icon101ImagesShowTheEmblem) {
    const SdlIconGroup* group = SdlIconFromHandle(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101)));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count, 2);
    EXPECT_EQ(group->images[0].size, 32);
    EXPECT_EQ(group->images[1].size, 16);
    std::vector<Uint32> pixels[2];
    for (int i = 0; i < 2; ++i) {
        int size = group->images[i].size;
        pixels[i].assign(size * size, 0xDEADBEEF);
        ASSERT_TRUE(SdlIconDecode(group->images[i], pixels[i].data()));
        const std::vector<Uint32>& p = pixels[i];
        std::set<Uint32> colours(p.begin(), p.end());
        EXPECT_LE(colours.size(), 17u) << "size " << size << ": 16 colours and transparency";
        EXPECT_GE(colours.size(), 5u) << "size " << size << ": expected a picture, got " << colours.size()
                                      << " colours";
        EXPECT_EQ(p[0], 0u) << "size " << size << ": top-left corner should be transparent";
        EXPECT_EQ(p[size * size - 1], 0u) << "size " << size << ": bottom-right corner should be transparent";
        Uint32 centre = p[(size / 2) * size + size / 2];
        EXPECT_EQ(centre >> 24, 0xFFu) << "size " << size << ": the centre should be opaque";
        int opaque = 0;
        for (Uint32 c : p) opaque += (c >> 24) == 0xFF;
        EXPECT_GT(opaque, size * size * 9 / 10) << "size " << size << ": the emblem fills the icon";
    }
    // The 16 x 16 picture is the 32 x 32 one at half size: the same colour
    // family (grey ground against blue cube) at matching places.
    auto isBlue = [](Uint32 c) { return (c & 0xFF) > ((c >> 16) & 0xFF) + 0x18; };
    int agree = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            agree += isBlue(pixels[1][y * 16 + x]) == isBlue(pixels[0][(2 * y + 1) * 32 + 2 * x + 1]);
    EXPECT_GT(agree, 16 * 16 * 8 / 10) << "expected the same emblem at both sizes, " << agree << " of 256 agree";
}

}  // namespace
