// TStringList: an ordered list of texts.
#pragma once

#include "platform/core/types.h"

#include <vector>

class TStringList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    void Add(String text) { items_.push_back(std::move(text)); }
    void Delete(int index) { items_.erase(items_.begin() + index); }
    void Clear() { items_.clear(); }
    const String& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
    String& operator[](int index) { return items_[static_cast<std::size_t>(index)]; }
    const std::vector<String>& Items() const { return items_; }

private:
    std::vector<String> items_;
};
