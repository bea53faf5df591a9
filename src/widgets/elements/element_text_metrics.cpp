/*
 * Measures how wide block texts lay out, and how wide a list of blocks must be for none of them to
 * wrap. maxLineWidth measures one text. WidestLine is the per-block measure that listWidth applies
 * over the tree through kBlockWidthRules; it swaps in the typed text for one block and caches
 * widths of whole blocks that do not contain it. substituteElementText builds the same substituted
 * tree as a copy.
 */
#include "widgets/elements/element_text_metrics.h"

#include "toolkit/text.h"
#include "widgets/elements/block_style.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace korvi {

double maxLineWidth(const std::string& text, double textScale, double devicePixelRatio) {
  TextStyle style = TextStyle::block();
  style.textScale = textScale;
  double widest = 0.0;
  if (text.find('\n') == std::string::npos) {  // the common case, without splitting
    QString line = text.empty() ? QStringLiteral(" ") : QString::fromStdString(text);
    const double width = measureTextWidth(line, style);
    // QString::size counts UTF-16 code units, so the per-character rounding applies from two code
    // units up.
    return line.size() >= 2 ? roundCharWidthsUp(width, line.size(), devicePixelRatio) : width;
  }
  // For example "a\n\nbc" is measured as the lines "a", " " and "bc", and the widest one counts.
  for (QString line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
    if (line.isEmpty()) line = QStringLiteral(" ");
    double width = measureTextWidth(line, style);
    if (line.size() >= 2) width = roundCharWidthsUp(width, line.size(), devicePixelRatio);
    widest = std::max(widest, width);
  }
  return widest;
}

namespace {

// The widest line of each text; with `typed`, the typed block counts with the
// typed text, and blocks without it are kept in `settled` once measured.
struct WidestLine {
  double textScale;
  double devicePixelRatio;
  const TextOverride* typed;
  int typedSeen = 0;  // how often the walk has met the typed block

  double leaf(const KorviElement& element) {
    static const std::string kDashes("---");
    const bool isTyped = typed && element.id() == typed->id;
    if (isTyped) ++typedSeen;
    const std::string& own = isTyped ? typed->text : element.text();
    // A block with no text is measured as the dashes; kTextSides is added to the widest line.
    return maxLineWidth(own.empty() ? kDashes : own, textScale, devicePixelRatio) + kTextSides;
  }

  template <class F>
  double block(const ElementPtr& element, F measure) {
    // Without a typed text, or without a cache, every block is measured afresh.
    SettledWidths* settled = typed ? typed->settled : nullptr;
    if (!settled) return measure();
    if (auto known = settled->find(element.get()); known != settled->end()) return known->second.second;
    const int seenBefore = typedSeen;
    const double width = measure();
    // If typedSeen did not move, the typed block is not inside this block, so its width cannot
    // change while typing and is cached; a block that holds it is measured again on each call.
    if (typedSeen == seenBefore) settled->emplace(element.get(), std::make_pair(element, width));
    return width;
  }
};

}  // namespace

double measureNoWrap(const ElementList& elements, double textScale, double devicePixelRatio,
                     const TextOverride* typed) {
  WidestLine measure{textScale, devicePixelRatio, typed};
  return listWidth(elements, kBlockWidthRules, measure);
}

ElementList substituteElementText(const ElementList& elements, const std::string& id,
                                  const std::string& text) {
  auto result = std::make_shared<std::vector<ElementPtr>>();
  // A null list gives back an empty list, not a null one.
  if (!elements) return result;
  result->reserve(elements->size());
  for (const ElementPtr& element : *elements) {
    if (element->id() == id) {
      // The matched block changes only its text.
      result->push_back(element->copyWith({.text = text}));
    } else {
      result->push_back(element->copyWith({.children = substituteElementText(element->children(), id, text),
                                           .trueBranch = substituteElementText(element->trueBranch(), id, text),
                                           .falseBranch = substituteElementText(element->falseBranch(), id, text)}));
    }
  }
  return result;
}

}  // namespace korvi
