/*
 * Finds which diagram rectangles meet an area, and the farthest right and bottom edges, without a
 * full scan. reset() puts each finite rectangle into the square grid cells it covers, keyed by
 * packed cell coordinates. Rectangles that are not finite or too large go to a list that every
 * query tests, and reset() keeps the 4096 farthest right and bottom edges sorted. intersecting()
 * gathers rectangles from the covered cells and uses per-query stamps in seen_ to test each one
 * once. reset() must run before any query, because it sizes seen_.
 */
#include "widgets/canvas/diagram_index.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace korvi {

namespace {

// Cell numbers stay within 32 bits however far a diagram lies.
constexpr std::int64_t kCellLimit = std::int64_t{1} << 30;

// For example, v = 2500 gives floor(2500 / 1024) = 2, and v = -1 gives -1. The clamp keeps huge
// coordinates inside the range of the integer cast.
std::int64_t cellOf(double v) {
  return static_cast<std::int64_t>(
      std::clamp(std::floor(v / DiagramIndex::kCellSize), double(-kCellLimit), double(kCellLimit)));
}

bool finite(const QRectF& r) {
  return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
         std::isfinite(r.bottom());
}

}  // namespace

std::uint64_t DiagramIndex::cellKey(std::int64_t x, std::int64_t y) {
  // Casting through uint32 keeps the low 32 bits, so a negative cell packs in two's complement; x
  // = -1 fills the whole high half.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
         static_cast<std::uint32_t>(y);
}

void DiagramIndex::reset(std::vector<QRectF> rects) {
  rects_ = std::move(rects);
  cells_.clear();
  large_.clear();
  const auto n = static_cast<std::uint32_t>(rects_.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    const QRectF& r = rects_[i];
    if (!finite(r)) {
      large_.push_back(i);
      continue;
    }
    const std::int64_t x0 = cellOf(r.left()), x1 = cellOf(r.right());
    const std::int64_t y0 = cellOf(r.top()), y1 = cellOf(r.bottom());
    // For example, a 3000 by 3000 rectangle at the origin spans cells 0..2 on each axis, which is
    // 9 cells. One that spans more than 256 cells goes to large_ instead.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerRect) {
      large_.push_back(i);
      continue;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
      for (std::int64_t y = y0; y <= y1; ++y) cells_[cellKey(x, y)].push_back(i);
  }
  // Only the farthest few are kept in order: a walk passes at most the built
  // frames, and walks all rectangles in the rare case that it passes them all.
  const auto farthest = [this, n](std::vector<std::uint32_t>& order, auto edge) {
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    const auto farther = [&](std::uint32_t a, std::uint32_t b) { return edge(rects_[a]) > edge(rects_[b]); };
    const std::size_t kept = std::min<std::size_t>(n, kFarthestKept);
    // nth_element moves the kept greatest edges to the front, and the sort then orders only those.
    // With fewer than 4096 rectangles, all of them are kept.
    std::nth_element(order.begin(), order.begin() + kept, order.end(), farther);
    order.resize(kept);
    std::sort(order.begin(), order.end(), farther);
  };
  farthest(byRight_, [](const QRectF& r) { return r.right(); });
  farthest(byBottom_, [](const QRectF& r) { return r.bottom(); });
  // Stamps start at 0 and query_ at 0, so the first query stamps 1, which no entry holds yet.
  seen_.assign(n, 0);
  query_ = 0;
}

std::vector<std::uint32_t> DiagramIndex::intersecting(const QRectF& area) const {
  std::vector<std::uint32_t> found;
  if (rects_.empty()) return found;
  if (++query_ == 0) {  // the marks wrapped round: start them again
    std::fill(seen_.begin(), seen_.end(), 0);
    query_ = 1;
  }
  const auto take = [&](std::uint32_t i) {
    if (seen_[i] == query_) return;
    seen_[i] = query_;
    if (rects_[i].intersects(area)) found.push_back(i);
  };
  for (std::uint32_t i : large_) take(i);
  if (!finite(area)) {
    for (const auto& [key, cell] : cells_)
      for (std::uint32_t i : cell) take(i);
    return found;
  }
  const std::int64_t x0 = cellOf(area.left()), x1 = cellOf(area.right());
  const std::int64_t y0 = cellOf(area.top()), y1 = cellOf(area.bottom());
  const double spanned = double(x1 - x0 + 1) * double(y1 - y0 + 1);
  if (spanned > double(cells_.size())) {
    // A wide area: fewer cells are filled than it covers.
    for (const auto& [key, cell] : cells_)
      for (std::uint32_t i : cell) take(i);
    return found;
  }
  for (std::int64_t x = x0; x <= x1; ++x) {
    for (std::int64_t y = y0; y <= y1; ++y) {
      const auto cell = cells_.find(cellKey(x, y));
      if (cell == cells_.end()) continue;
      for (std::uint32_t i : cell->second) take(i);
    }
  }
  return found;
}

double DiagramIndex::farthest(const std::vector<std::uint32_t>& order, double (*edge)(const QRectF&),
                              double floor, const std::function<bool(std::uint32_t)>& counts) const {
  for (std::uint32_t i : order) {
    // The order is sorted farthest first, so once an edge is at or below floor, no later one can
    // exceed it.
    if (edge(rects_[i]) <= floor) return floor;
    if (counts(i)) return edge(rects_[i]);
  }
  // If every rectangle was in order and none was accepted, nothing is left to check. Otherwise all
  // rectangles are scanned, including the unkept ones.
  if (order.size() == rects_.size()) return floor;
  double found = floor;
  for (std::uint32_t i = 0; i < rects_.size(); ++i)
    if (edge(rects_[i]) > found && counts(i)) found = edge(rects_[i]);
  return found;
}

double DiagramIndex::farthestRight(double floor, const std::function<bool(std::uint32_t)>& counts) const {
  return farthest(byRight_, [](const QRectF& r) { return r.right(); }, floor, counts);
}

double DiagramIndex::farthestBottom(double floor, const std::function<bool(std::uint32_t)>& counts) const {
  return farthest(byBottom_, [](const QRectF& r) { return r.bottom(); }, floor, counts);
}

}  // namespace korvi
