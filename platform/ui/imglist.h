// A list of images of one size.
#pragma once

#include "platform/ui/forms.h"

#include <vector>

class TImageList : public TComponent {
public:
    TImageList(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds an image; it has to have the list's size. Gives its index.
    int Add(TPixelImage image);
    const TPixelImage& operator[](int index) const
    {
        return images_[static_cast<std::size_t>(index)];
    }

private:
    int width_;
    int height_;
    std::vector<TPixelImage> images_;
};
