// A set of pixels as non-overlapping rectangles in y-x bands: rectangles are
// sorted by top, then left; those of one band share top and bottom, never
// touch sideways, and vertically adjacent bands with the same columns are
// merged, so two regions with the same pixels have the same rectangles.
#pragma once

#include <vector>

#include "platform/base/types.h"

namespace device {

class Region {
public:
    Region() = default;
    explicit Region(const RECT& rect);  // empty when the rectangle is

    Region united(const Region& other) const;
    Region intersected(const Region& other) const;
    Region subtracted(const Region& other) const;
    Region xored(const Region& other) const;
    void offset(int dx, int dy);

    bool contains(int x, int y) const;
    // Whether this region is one rectangle that holds all of the other.
    bool holds(const Region& other) const;
    bool empty() const { return rects_.empty(); }
    RECT bounds() const;  // all zero when empty
    const std::vector<RECT>& rects() const { return rects_; }

    bool operator==(const Region& other) const;

private:
    enum class Op { Unite, Intersect, Subtract, Xor };
    Region combined(const Region& other, Op op) const;

    std::vector<RECT> rects_;
};

}  // namespace device
