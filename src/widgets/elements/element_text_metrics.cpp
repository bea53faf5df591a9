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
    return line.size() >= 2 ? roundCharWidthsUp(width, line.size(), devicePixelRatio) : width;
  }
  for (QString line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
    if (line.isEmpty()) line = QStringLiteral(" ");
    double width = measureTextWidth(line, style);
    if (line.size() >= 2) width = roundCharWidthsUp(width, line.size(), devicePixelRatio);
    widest = std::max(widest, width);
  }
  return widest;
}

namespace {

struct Measured {
  double width;
  bool holdsTyped;
};

Measured measureList(const ElementList& elements, double textScale, double devicePixelRatio,
                     const TextOverride* typed);

Measured measureBlock(const ElementPtr& element, double textScale, double devicePixelRatio,
                      const TextOverride* typed) {
  static const std::string kDashes("---");
  const bool isTyped = typed && element->id() == typed->id;
  const std::string& own = isTyped ? typed->text : element->text();
  const std::string& text = own.empty() ? kDashes : own;
  Measured result{maxLineWidth(text, textScale, devicePixelRatio) + kTextSides, isTyped};
  const auto widenTo = [&result](Measured inner, double extra) {
    result.width = std::max(result.width, inner.width + extra);
    result.holdsTyped = result.holdsTyped || inner.holdsTyped;
  };
  switch (element->type()) {
    case KorviElementType::alternative: {
      const Measured yes = measureList(element->trueBranch(), textScale, devicePixelRatio, typed);
      const Measured no = measureList(element->falseBranch(), textScale, devicePixelRatio, typed);
      widenTo({yes.width + no.width, yes.holdsTyped || no.holdsTyped}, 0);
      break;
    }
    case KorviElementType::loopWhile:
    case KorviElementType::loopDoWhile:
      widenTo(measureList(element->children(), textScale, devicePixelRatio, typed), kLoopStrip);
      break;
    case KorviElementType::instruction:
    case KorviElementType::functionCall:
      break;
  }
  return result;
}

Measured measureList(const ElementList& elements, double textScale, double devicePixelRatio,
                     const TextOverride* typed) {
  if (!elements || elements->empty()) return {kEmptyListWidth, false};
  Measured result{0.0, false};
  SettledWidths* settled = typed ? typed->settled : nullptr;
  for (const ElementPtr& element : *elements) {
    Measured block{0.0, false};
    if (const auto known = settled ? settled->find(element.get()) : SettledWidths::iterator();
        settled && known != settled->end()) {
      block.width = known->second.second;
    } else {
      block = measureBlock(element, textScale, devicePixelRatio, typed);
      if (settled && !block.holdsTyped) settled->emplace(element.get(), std::make_pair(element, block.width));
    }
    result.width = std::max(result.width, block.width);
    result.holdsTyped = result.holdsTyped || block.holdsTyped;
  }
  return result;
}

}  // namespace

double measureNoWrap(const ElementList& elements, double textScale, double devicePixelRatio,
                     const TextOverride* typed) {
  return measureList(elements, textScale, devicePixelRatio, typed).width;
}

ElementList substituteElementText(const ElementList& elements, const std::string& id,
                                  const std::string& text) {
  auto result = std::make_shared<std::vector<ElementPtr>>();
  if (!elements) return result;
  result->reserve(elements->size());
  for (const ElementPtr& element : *elements) {
    if (element->id() == id) {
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
