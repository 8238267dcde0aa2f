// The platform-free part of the standard controls and the radio group: a button's
// click, the column of a radio group's buttons.
#include "platform/ui/native.h"
#include "platform/ui/stdctrls.h"

#include <algorithm>

void TButton::Click()
{
    if (OnClick) OnClick(this);
}

namespace plat::ui {

ButtonPlace RadioButtonPlace(int index, int count, int groupWidth, int groupHeight)
{
    // Rows of at least a button's height between margins of 4 above and below, the
    // buttons 8 in from either side.
    constexpr int kMargin = 4;
    constexpr int kButtonHeight = 17;
    const int rowHeight = std::max(kButtonHeight, (groupHeight - 2 * kMargin) / std::max(count, 1));
    const int top = kMargin + index * rowHeight + (rowHeight - kButtonHeight) / 2;
    return {8, top, groupWidth - 16, kButtonHeight};
}

} // namespace plat::ui
