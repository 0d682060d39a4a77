/*
 * Packs names end to end in one buffer and finds each by the recorded offset of its NUL; sorting
 * orders indexes first, then rebuilds the buffer in that order.
 */
#include "naming/name_list.h"

#include <algorithm>
#include <numeric>

namespace kestrava {

void NameList::Add(std::string_view name) {
    bytes_.append(name);
    // Taken before the NUL goes in, so it is the NUL's offset: "ab" then "c" gives 2 and 4, and
    // "c" starts at 2 + 1.
    ends_.push_back(bytes_.size());
    bytes_.push_back('\0');
}

void NameList::Reserve(std::size_t names, std::size_t bytes) {
    bytes_.reserve(bytes_.size() + bytes + names);
    ends_.reserve(ends_.size() + names);
}

std::string_view NameList::operator[](std::size_t index) const {
    const std::size_t start = Start(index);
    return {bytes_.data() + start, ends_[index] - start};
}

void NameList::SortByBytes() {
    std::vector<std::size_t> order(size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::string_view compares with char_traits<char>::compare, which is memcmp: unsigned bytes.
    std::sort(order.begin(), order.end(),
              [this](std::size_t a, std::size_t b) { return (*this)[a] < (*this)[b]; });
    NameList sorted;
    // Reserve adds a byte per name for the NULs, so they are subtracted here.
    sorted.Reserve(size(), bytes_.size() - size());
    for (const std::size_t index : order) {
        sorted.Add((*this)[index]);
    }
    *this = std::move(sorted);
}

std::vector<std::string_view> NameList::Views() const {
    std::vector<std::string_view> views;
    views.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        views.push_back((*this)[i]);
    }
    return views;
}

}  // namespace kestrava
