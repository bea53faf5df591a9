#pragma once

// Where the diagrams of a document lie, so that the canvas finds those in an
// area, and the farthest edges, without walking every diagram on each frame.
// Made anew for each diagram list; diagrams are numbered in drawing order.
// A grid of square cells holds each rectangle in the cells it covers; one that
// covers very many cells (or has no finite place) is tested on every query.

#include <QRectF>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace korvi {

class DiagramIndex {
 public:
  static constexpr double kCellSize = 1024;
  static constexpr int kMaxCellsPerRect = 256;
  static constexpr std::size_t kFarthestKept = 4096;

  void reset(std::vector<QRectF> rects);
  std::size_t size() const { return rects_.size(); }
  const QRectF& rect(std::size_t i) const { return rects_[i]; }

  // The diagrams whose rectangle intersects the area, each once, in no order.
  std::vector<std::uint32_t> intersecting(const QRectF& area) const;
  // The largest right and bottom edge among the rectangles `counts` accepts,
  // or the given floor when none is larger. Walks from the farthest edge
  // inwards, so it stops at the first accepted one.
  double farthestRight(double floor, const std::function<bool(std::uint32_t)>& counts) const;
  double farthestBottom(double floor, const std::function<bool(std::uint32_t)>& counts) const;

 private:
  static std::uint64_t cellKey(std::int64_t x, std::int64_t y);
  double farthest(const std::vector<std::uint32_t>& order, double (*edge)(const QRectF&), double floor,
                  const std::function<bool(std::uint32_t)>& counts) const;

  std::vector<QRectF> rects_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> large_;
  std::vector<std::uint32_t> byRight_;   // the farthest right edges, farthest first
  std::vector<std::uint32_t> byBottom_;  // the same for bottom edges
  // Marks of the query running, so that a rectangle in several cells counts once.
  mutable std::vector<std::uint32_t> seen_;
  mutable std::uint32_t query_ = 0;
};

}  // namespace korvi
