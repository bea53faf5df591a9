#pragma once

// Widths that block texts need, for widening a diagram while a text is typed.
// Measured with the block text style, as the block views lay the texts out.

#include "models/korvi_element.h"

#include <string>
#include <unordered_map>
#include <utility>

namespace korvi {

// The width a list of blocks needs so that no line of any text wraps: the
// widest text line + 22, loop bodies + 18, the two branches of an alternative
// side by side; an empty list needs 40.
// Widths of whole blocks that do not hold the typed block, kept by the block
// (blocks never change, and holding them keeps their addresses from being
// reused). Only valid for one text scale and device pixel ratio.
using SettledWidths = std::unordered_map<const KorviElement*, std::pair<ElementPtr, double>>;

// With `typed`, the block of that id counts with that text instead of its own:
// the same as measuring substituteElementText(...), without copying the tree.
// With `settled`, blocks measured before are not measured again.
struct TextOverride {
  const std::string& id;
  const std::string& text;
  SettledWidths* settled = nullptr;
};
double measureNoWrap(const ElementList& elements, double textScale, double devicePixelRatio,
                     const TextOverride* typed = nullptr);

// The widest line of `text` laid out without a limit (an empty line counts as
// one space). Above a device pixel ratio of 1 the mean width per character of a
// line of at least two UTF-16 code units is rounded up to whole device pixels.
double maxLineWidth(const std::string& text, double textScale, double devicePixelRatio);

// The list with the block `id` (at any depth) given `text`; every other block
// is copied with its lists rebuilt the same way. Only for measuring: the
// document is not changed.
ElementList substituteElementText(const ElementList& elements, const std::string& id,
                                  const std::string& text);

}  // namespace korvi
