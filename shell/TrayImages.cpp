#include "shell/TrayImages.h"

#include <cmath>
#include <cstdlib>

TPixelImage DrawBandImage(std::uint32_t bandColour)
{
    constexpr int kSize = 32;
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    constexpr std::uint32_t kOutline = 0xFF5A4A10u;
    constexpr std::uint32_t kBlue = 0xFF1E4FD8u;
    TPixelImage image;
    image.Width = kSize;
    image.Height = kSize;
    image.Pixels.assign(kSize * kSize, 0u); // transparent
    // The band runs from the lower left to the upper right corner: its centre line is
    // x + y = 31, half width 7 pixels, with a darker outline.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double distance = std::abs(x + y - (kSize - 1)) / std::sqrt(2.0);
            std::uint32_t& pixel = image.Pixels[static_cast<std::size_t>(y * kSize + x)];
            if (distance <= 6.0)
                pixel = kOpaque | bandColour;
            else if (distance <= 7.2)
                pixel = kOutline;
        }
    }
    // Blue dot marks along the centre line.
    for (int centre = 5; centre < kSize; centre += 7) {
        const int cx = centre;
        const int cy = kSize - 1 - centre;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                if (x >= 0 && y >= 0 && x < kSize && y < kSize &&
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 5)
                    image.Pixels[static_cast<std::size_t>(y * kSize + x)] = kBlue;
    }
    return image;
}
