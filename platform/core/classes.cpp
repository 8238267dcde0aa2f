#include "platform/core/classes.h"

#include <limits>
#include <new>

void TStringList::Add(std::u16string_view text)
{
    if (text.size() > std::numeric_limits<std::uint32_t>::max() - chars_.size())
        throw std::bad_alloc();
    ends_.push_back(static_cast<std::uint32_t>(chars_.size() + text.size()));
    try {
        chars_.insert(chars_.end(), text.begin(), text.end());
    } catch (...) {
        ends_.pop_back(); // the list stays as it was
        throw;
    }
}

void TStringList::Clear()
{
    // Without allocating anything: a list is also emptied when memory has run out.
    chars_.clear();
    ends_.clear();
    chars_.shrink_to_fit();
    ends_.shrink_to_fit();
}

String TStringList::operator[](int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    const auto first = chars_.begin() + static_cast<std::ptrdiff_t>(begin);
    return String(first, chars_.begin() + static_cast<std::ptrdiff_t>(ends_[i]));
}
