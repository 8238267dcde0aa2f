/*
 * Builds a 32 x 32 ARGB picture from text rows, one character per pixel: '#' takes the caller's
 * band colour with full alpha, 'o' and '*' take fixed opaque colours, and any other character
 * leaves the pixel transparent.
 */
#include "shell/TrayImages.h"

#include <cstddef>

namespace {

// The picture's rows, as the program's icon has them too (scripts/make-icon.py).
constexpr const char* kRows[] = {
#include "shell/res/picture.inc"
};
constexpr int kSize = 32;
// Only the number of rows is checked here; each row must also be at least 32 characters long, or
// kRows[y][x] reads past its end.
static_assert(sizeof kRows / sizeof kRows[0] == kSize);

} // namespace

TPixelImage DrawBandImage(std::uint32_t bandColour)
{
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    TPixelImage image;
    image.Width = kSize;
    image.Height = kSize;
    image.Pixels.assign(kSize * kSize, 0u); // transparent
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Row-major: the pixel at x = 3, y = 2 sits at 2 * 32 + 3 = 67.
            std::uint32_t& pixel = image.Pixels[static_cast<std::size_t>(y * kSize + x)];
            switch (kRows[y][x]) {
            case '#':
                // Setting the top byte turns 0xRRGGBB into an opaque pixel, so 0xF5D21E becomes
                // 0xFFF5D21E.
                pixel = kOpaque | bandColour;
                break;
            case 'o':
                pixel = 0xFF5A4A10u;
                break;
            case '*':
                pixel = 0xFF1E4FD8u;
                break;
            default:
                break;
            }
        }
    }
    return image;
}
