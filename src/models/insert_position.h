#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace korvi {

// Which list of a parent receives a new block.
enum class InsertBranch { root, loopBody, trueBranch, falseBranch };

// Where a new block goes: before `index` in the chosen list.
struct InsertPosition {
  std::string diagramId;
  std::optional<std::string> parentId;  // none: the diagram's top-level list
  InsertBranch branch = InsertBranch::root;
  int index = 0;

  bool operator==(const InsertPosition&) const = default;
};

}  // namespace korvi

template <>
struct std::hash<korvi::InsertPosition> {
  std::size_t operator()(const korvi::InsertPosition& p) const noexcept {
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t h) {
      seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(std::hash<std::string>{}(p.diagramId));
    mix(std::hash<std::optional<std::string>>{}(p.parentId));
    mix(std::hash<int>{}(static_cast<int>(p.branch)));
    mix(std::hash<int>{}(p.index));
    return seed;
  }
};
