#pragma once

// The header's geometry: where its apex sits and how the condition's words
// are packed into the triangle, a line at a time.

#include "toolkit/text.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace korvi {

// Shared by the header, the branch layout and the alternative.
inline constexpr double kNarrow = 80.0;      // no text, centre apex at or below this width
inline constexpr double kApexMargin = 40.0;  // a custom apex keeps this far from the sides
inline constexpr double kLineMargin = 8.0;

// ---- Header layout ------------------------------------------------------

struct AltHeaderLine {
  QString text;  // one or more words joined by single spaces
  double y = 0;  // top of the line in the header's coordinates
};

struct AltHeaderLayout {
  double height = 0;
  std::vector<AltHeaderLine> lines;
};

struct AltHeaderPacking {
  std::vector<AltHeaderLine> lines;
  std::size_t placed = 0;  // words placed, from the first
};

inline constexpr double kAltHeaderMinHeight = 42.0;
inline constexpr double kAltHeaderMaxHeight = 400.0;

// The condition's text style at a text scale.
TextStyle headerStyle(double textScale);
double measureWordWidth(const QString& word, double textScale);
// The header's apex x for a width: the middle, or the requested true-branch
// width when it keeps 40 from both sides.
double altHeaderApexX(double width, std::optional<double> trueBranchWidth);
// Height and lines of a header of `width` whose apex is at `splitX`; the
// header grows a line at a time until the whole condition fits.
AltHeaderLayout altHeaderLayout(const QString& text, double textScale, double width, double splitX);
AltHeaderPacking packAltHeaderText(const std::vector<QString>& words, double textScale,
                                   bool allowOverflow, double height, double width, double splitX,
                                   double lineHeight);

}  // namespace korvi
