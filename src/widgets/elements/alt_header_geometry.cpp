/*
 * Lays the words of an alt header into lines whose room shrinks with depth, and finds the header
 * height they need. altHeaderLayout splits the text into words and measures them in the header
 * style. It then calls packAltHeaderText at growing heights, from kAltHeaderMinHeight up to
 * kAltHeaderMaxHeight, until every word is placed. Each packed line records its text and its top.
 */
#include "widgets/elements/alt_header_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvi {
namespace {

constexpr double kFirstLineDepth = 0.08;  // the first line's top, relative to the height
constexpr double kLabelBand = 14.0;
constexpr double kDepthCap = 0.95;
constexpr double kLeastRoom = 20.0;
constexpr double kTolerance = 0.5;

double lineHeightFor(double textScale) {
  return LaidOutText(QStringLiteral("Ag"), headerStyle(textScale)).height();
}

// Words are what lies between runs of white space, Unicode's as well as
// ASCII's: a no-break or a thin space separates words too.
std::vector<QString> wordsOf(const QString& text) {
  std::vector<QString> words;
  qsizetype start = -1;
  // The loop runs one step past the end so that a word running to the end of the text is still
  // pushed; empty or all-space text yields no words.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !text[i].isSpace()) {
      if (start < 0) start = i;
    } else if (start >= 0) {
      words.push_back(text.mid(start, i - start));
      start = -1;
    }
  }
  return words;
}

}  // namespace

TextStyle headerStyle(double textScale) {
  TextStyle style = TextStyle::block();
  style.textScale = textScale;
  return style;
}

// ---- Header layout ------------------------------------------------------

double measureWordWidth(const QString& word, double textScale) {
  return measureTextWidth(word, headerStyle(textScale));
}

double altHeaderApexX(double width, std::optional<double> trueBranchWidth) {
  // The apex follows the true branch's width only when that leaves at least kApexMargin on both
  // sides; otherwise it sits at the centre.
  if (trueBranchWidth && width > kNarrow && *trueBranchWidth >= kApexMargin &&
      *trueBranchWidth <= width - kApexMargin) {
    return *trueBranchWidth;
  }
  return width / 2;
}

AltHeaderPacking packAltHeaderText(const std::vector<QString>& words, double textScale,
                                   bool allowOverflow, double height, double width, double splitX,
                                   double lineHeight) {
  // The room is measured from splitX to the nearer edge, so an off-centre split narrows every
  // line.
  const double halfBase = std::min(splitX, width - splitX);
  AltHeaderPacking result;
  std::size_t j = 0;
  while (j < words.size()) {
    const double y = static_cast<double>(result.lines.size()) * lineHeight + kFirstLineDepth * height;
    // Packing stops once a line's bottom would reach into the label band at the foot of the
    // header.
    if (y + lineHeight > height - kLabelBand + kTolerance) break;
    const double r = std::min((y + lineHeight) / height, kDepthCap);
    // Room shrinks linearly with the depth of the line's bottom. With halfBase 100, height 60 and
    // lineHeight 16, the first line ends at 20.8, r is about 0.347, and the raw room is about
    // 130.7 before kLineMargin.
    const double avail = std::max(2 * halfBase * (1 - r) - kLineMargin, kLeastRoom) + kTolerance;
    QString line;
    if (measureWordWidth(words[j], textScale) > avail) {
      // A word too wide for its line either ends the packing or, when overflow is allowed, takes a
      // line of its own.
      if (!allowOverflow) break;
      line = words[j++];
    } else {
      line = words[j];
      std::size_t i = j + 1;
      for (; i < words.size(); ++i) {
        const QString candidate = line + QLatin1Char(' ') + words[i];
        if (measureWordWidth(candidate, textScale) > avail) break;
        line = candidate;
      }
      j = i;
    }
    result.lines.push_back({line, y});
  }
  result.placed = j;
  return result;
}

AltHeaderLayout altHeaderLayout(const QString& text, double textScale, double width, double splitX) {
  if (width <= kNarrow || text.isEmpty()) return {kAltHeaderMinHeight, {}};
  const std::vector<QString> words = wordsOf(text);
  if (words.empty()) return {kAltHeaderMinHeight, {}};
  const double lineHeight = lineHeightFor(textScale);
  const double halfBase = std::min(splitX, width - splitX);
  double longest = 0;
  for (const QString& word : words) longest = std::max(longest, measureWordWidth(word, textScale));
  // At the greatest height the first line sits highest relative to the height, so this room is the
  // most any line can get. A longer word fits at no height, and overflow is allowed from the
  // start.
  const double e = std::min((kFirstLineDepth * kAltHeaderMaxHeight + lineHeight) / kAltHeaderMaxHeight, kDepthCap);
  const double room = std::max(2 * halfBase * (1 - e) - kLineMargin, kLeastRoom);
  const bool allowOverflow = longest > room + kTolerance;

  double height = kAltHeaderMinHeight;
  AltHeaderPacking packing;
  for (;;) {
    packing = packAltHeaderText(words, textScale, allowOverflow, height, width, splitX, lineHeight);
    if (packing.placed == words.size() || height >= kAltHeaderMaxHeight) break;
    height = std::min(height + lineHeight, kAltHeaderMaxHeight);
  }
  // If words are still left over at the greatest height, they are packed again with overflow
  // allowed, keeping that height.
  if (packing.placed < words.size()) {
    packing = packAltHeaderText(words, textScale, true, height, width, splitX, lineHeight);
  }
  return {height, std::move(packing.lines)};
}

}  // namespace korvi
