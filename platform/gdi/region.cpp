/*
 * Does set arithmetic on pixel areas held as sorted bands of rectangles. The four set operations
 * share one sweep, combined: it cuts the plane at each top and bottom edge of both operands,
 * combines the columns of each strip, and merges equal strips again. Unions and intersections that
 * a rectangle test can settle skip the sweep. The sweep and the queries depend on the band order,
 * so code that writes rects_ must keep it.
 */
#include "platform/gdi/region.h"

#include <algorithm>

namespace device {
namespace {

struct Span {
    LONG left;
    LONG right;
    bool operator==(const Span&) const = default;
};
using Spans = std::vector<Span>;

// Walks the bands of a region from the top; `at` is asked for rising rows.
class BandCursor {
public:
    // The cursor moves forward only: a call to at() with a smaller y than before would miss bands
    // already passed.
    explicit BandCursor(const std::vector<RECT>& rects) : rects_(rects) {}

    // The columns of the band covering row y (empty when no band does).
    Spans at(LONG y) {
        while (start_ < rects_.size() && rects_[start_].bottom <= y) ++start_;
        Spans spans;
        // The rectangles of one band share their top, so equal tops mark the band. If it starts
        // below y, the row lies in a gap and the result stays empty.
        for (std::size_t i = start_; i < rects_.size() && rects_[i].top == rects_[start_].top; ++i)
            if (rects_[i].top <= y) spans.push_back({rects_[i].left, rects_[i].right});
        return spans;
    }

private:
    // Borrowed: the region must outlive the cursor and stay unchanged while it walks.
    const std::vector<RECT>& rects_;
    std::size_t start_ = 0;
};

// Whether x lies in one of the spans. `next` carries over between calls, so x must not fall from
// one call to the next; in return a whole row costs one pass over the spans.
bool Covers(const Spans& spans, std::size_t& next, LONG x) {
    while (next < spans.size() && spans[next].right <= x) ++next;
    return next < spans.size() && spans[next].left <= x;
}

// Between two neighbouring edges neither operand changes, so testing the left edge decides the
// whole piece. With a = [0, 10) and b = [5, 15) the edges are 0, 5, 10, 15; subtracting keeps only
// [0, 5).
template <class Keep>
Spans CombineSpans(const Spans& a, const Spans& b, Keep keep) {
    std::vector<LONG> xs;
    for (const Spans* spans : {&a, &b})
        for (const Span& span : *spans) xs.insert(xs.end(), {span.left, span.right});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans result;
    std::size_t nextA = 0, nextB = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const bool inA = Covers(a, nextA, xs[i]);
        const bool inB = Covers(b, nextB, xs[i]);
        if (!keep(inA, inB)) continue;
        // Touching pieces must join, or equal pixel sets could have different rectangles: the
        // union of the spans above arrives as three pieces and leaves as [0, 15).
        if (!result.empty() && result.back().right == xs[i])
            result.back().right = xs[i + 1];
        else
            result.push_back({xs[i], xs[i + 1]});
    }
    return result;
}

// The rows where either region can change, sorted and without duplicates. Inside a strip between
// two of them, one row stands for all.
std::vector<LONG> BandEdges(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    std::vector<LONG> ys;
    for (const std::vector<RECT>* rects : {&a, &b})
        for (const RECT& rect : *rects) ys.insert(ys.end(), {rect.top, rect.bottom});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    return ys;
}

}  // namespace

Region::Region(const RECT& rect) {
    // Empty and inverted rectangles are not stored, so an empty region is exactly an empty vector.
    if (rect.left < rect.right && rect.top < rect.bottom) rects_.push_back(rect);
}

bool Region::holds(const Region& other) const {
    // False does not prove that pixels lie outside: a region of several rectangles gets false even
    // if it covers the other, and so does an empty argument. Callers may use only a true answer as
    // a shortcut.
    if (rects_.size() != 1 || other.empty()) return false;
    const RECT& box = rects_.front();
    const RECT inner = other.bounds();
    return box.left <= inner.left && box.top <= inner.top && box.right >= inner.right &&
           box.bottom >= inner.bottom;
}

Region Region::united(const Region& other) const {
    // A window invalidated again and again mostly adds what it already holds.
    if (other.empty() || holds(other)) return *this;
    if (empty() || other.holds(*this)) return other;
    return combined(other, Op::Unite);
}
Region Region::intersected(const Region& other) const {
    if (rects_.size() == 1 && other.rects_.size() == 1) {  // the common case of clipping
        const RECT& a = rects_.front();
        const RECT& b = other.rects_.front();
        // Disjoint rectangles give an inverted one, which the constructor turns into an empty
        // region: columns [0, 10) and [20, 30) give left 20, right 10.
        return Region(RECT{std::max(a.left, b.left), std::max(a.top, b.top),
                           std::min(a.right, b.right), std::min(a.bottom, b.bottom)});
    }
    return combined(other, Op::Intersect);
}
Region Region::subtracted(const Region& other) const { return combined(other, Op::Subtract); }
Region Region::xored(const Region& other) const { return combined(other, Op::Xor); }

Region Region::combined(const Region& other, Op op) const {
    // Each operation yields false when both inputs are false, so gaps stay empty.
    auto keep = [op](bool inA, bool inB) {
        switch (op) {
            case Op::Unite:
                return inA || inB;
            case Op::Intersect:
                return inA && inB;
            case Op::Subtract:
                return inA && !inB;
            case Op::Xor:
                return inA != inB;
        }
        return false;
    };
    const std::vector<LONG> ys = BandEdges(rects_, other.rects_);
    BandCursor cursorA(rects_), cursorB(other.rects_);
    Region result;
    Spans lastSpans;
    std::size_t lastBand = 0;
    // Uniting {0, 0, 10, 10} with {5, 5, 15, 15} gives strips at rows 0, 5 and 10 with columns [0,
    // 10), [0, 15) and [5, 15), hence three rectangles.
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const LONG top = ys[i], bottom = ys[i + 1];
        Spans spans = CombineSpans(cursorA.at(top), cursorB.at(top), keep);
        if (spans.empty()) continue;
        std::vector<RECT>& out = result.rects_;
        // A strip directly below one with the same columns extends that band, from lastBand to the
        // end, instead of starting another. This keeps the merged form that operator== relies on.
        if (!out.empty() && out.back().bottom == top && spans == lastSpans) {
            for (std::size_t k = lastBand; k < out.size(); ++k) out[k].bottom = bottom;
            continue;
        }
        lastBand = out.size();
        for (const Span& span : spans) out.push_back({span.left, top, span.right, bottom});
        lastSpans = std::move(spans);
    }
    return result;
}

void Region::offset(int dx, int dy) {
    for (RECT& rect : rects_)
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

bool Region::contains(int x, int y) const {
    for (const RECT& rect : rects_) {
        // Tops never decrease along the list, so no later rectangle can reach y.
        if (rect.top > y) break;
        if (y < rect.bottom && x >= rect.left && x < rect.right) return true;
    }
    return false;
}

RECT Region::bounds() const {
    if (rects_.empty()) return {0, 0, 0, 0};
    RECT box = rects_.front();
    for (const RECT& rect : rects_) {
        box.left = std::min(box.left, rect.left);
        box.right = std::max(box.right, rect.right);
    }
    // Bands are sorted and do not overlap, so the first holds the least top and the last the
    // greatest bottom; only the columns need the scan.
    box.bottom = rects_.back().bottom;
    return box;
}

bool Region::operator==(const Region& other) const {
    if (rects_.size() != other.rects_.size()) return false;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const RECT& a = rects_[i];
        const RECT& b = other.rects_[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
            return false;
    }
    return true;
}

}  // namespace device
