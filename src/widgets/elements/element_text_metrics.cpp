#include "widgets/elements/element_text_metrics.h"

#include "toolkit/text.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace korvi {
namespace {

constexpr double kEmptyListWidth = 40.0;
constexpr double kTextSides = 22.0;  // padding, borders and a little air around a text
constexpr double kLoopStrip = 18.0;

}  // namespace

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

double measureNoWrap(const ElementList& elements, double textScale, double devicePixelRatio,
                     const TextOverride* typed) {
  if (!elements || elements->empty()) return kEmptyListWidth;
  static const std::string kDashes("---");
  double result = 0.0;
  for (const ElementPtr& element : *elements) {
    const std::string& own = typed && element->id() == typed->id ? typed->text : element->text();
    const std::string& text = own.empty() ? kDashes : own;
    double width = maxLineWidth(text, textScale, devicePixelRatio) + kTextSides;
    switch (element->type()) {
      case KorviElementType::alternative:
        width = std::max(width, measureNoWrap(element->trueBranch(), textScale, devicePixelRatio, typed) +
                                    measureNoWrap(element->falseBranch(), textScale, devicePixelRatio, typed));
        break;
      case KorviElementType::loopWhile:
      case KorviElementType::loopDoWhile:
        width = std::max(width, measureNoWrap(element->children(), textScale, devicePixelRatio, typed) +
                                    kLoopStrip);
        break;
      case KorviElementType::instruction:
      case KorviElementType::functionCall:
        break;
    }
    result = std::max(result, width);
  }
  return result;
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
