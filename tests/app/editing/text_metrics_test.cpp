#include "widgets/elements/element_text_metrics.h"

#include "toolkit/text.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>

namespace korvi {
namespace {

using Type = KorviElementType;

double laidOut(const char* text) { return measureTextWidth(QString::fromUtf8(text), TextStyle::block()); }

ElementPtr make(Type type, std::string text, std::vector<ElementPtr> children = {},
                std::vector<ElementPtr> falseBranch = {}) {
  if (type == Type::alternative) {
    return KorviElement::create(std::move(text), type,
                                {.trueBranch = makeElementList(std::move(children)),
                                 .falseBranch = makeElementList(std::move(falseBranch))});
  }
  return KorviElement::create(std::move(text), type, {.children = makeElementList(std::move(children))});
}

TEST(MaxLineWidth, RoundsTheMeanCharacterWidthUpAboveARatioOfOne) {
  struct Case {
    const char* text;
    double ratio;
    double expected;
  };
  const double ab = laidOut("ab");
  const double word = laidOut("Anweisung");
  const double wide = laidOut("Wiederhole solange");
  const Case cases[] = {
      {"ab", 1.0, ab},
      {"ab", 0.75, ab},
      {"ab", 2.0, std::ceil(ab / 2 * 2) / 2 * 2},
      {"ab", 1.5, std::ceil(ab / 2 * 1.5) / 1.5 * 2},
      {"W", 2.0, laidOut("W")},  // one character is never rounded
      {"", 2.0, laidOut(" ")},
      {"\n\n", 3.0, laidOut(" ")},  // only line breaks: as wide as a space
      {"ab\nAnweisung", 2.0, std::ceil(word / 9 * 2) / 2 * 9},
      {"Wiederhole solange\nab", 1.0, wide},
      // UTF-16 code units: "ä" is one, "𝄞" two.
      {"ä€", 2.0, std::ceil(laidOut("ä€") / 2 * 2) / 2 * 2},
      {"𝄞", 2.0, std::ceil(laidOut("𝄞") / 2 * 2) / 2 * 2},
  };
  for (const Case& c : cases) {
    const double width = maxLineWidth(c.text, 1.0, c.ratio);
    EXPECT_DOUBLE_EQ(width, c.expected) << c.text << " @" << c.ratio;
    EXPECT_GE(width, laidOut(c.text) - 1e-9) << "never below the laid-out width: " << c.text;
  }
}

TEST(MaxLineWidth, FollowsTheTextScale) {
  EXPECT_NEAR(maxLineWidth("Anweisung", 2.0, 1.0), 2 * laidOut("Anweisung"), 0.5);
}

TEST(MeasureNoWrap, TextsKindsAndNesting) {
  const double dashes = laidOut("---") + 22;
  EXPECT_EQ(measureNoWrap(makeElementList(), 1, 1), 40);
  EXPECT_EQ(measureNoWrap(nullptr, 1, 1), 40);
  EXPECT_DOUBLE_EQ(measureNoWrap(makeElementList({make(Type::instruction, "")}), 1, 1), dashes);

  // A loop whose text is shorter than its body needs the body plus the strip.
  const ElementPtr longLine = make(Type::instruction, "eine recht lange Anweisung im Rumpf");
  const ElementPtr loop = make(Type::loopWhile, "x", {longLine});
  EXPECT_DOUBLE_EQ(measureNoWrap(makeElementList({loop}), 1, 1),
                   laidOut("eine recht lange Anweisung im Rumpf") + 22 + 18);
  // An empty body counts 40.
  EXPECT_DOUBLE_EQ(measureNoWrap(makeElementList({make(Type::loopDoWhile, "x")}), 1, 1),
                   std::max(laidOut("x") + 22, 58.0));

  // An alternative needs at least its two branches side by side.
  const ElementPtr alt = make(Type::alternative, "c", {make(Type::instruction, "links")},
                              {make(Type::instruction, "rechts")});
  EXPECT_DOUBLE_EQ(measureNoWrap(makeElementList({alt}), 1, 1),
                   laidOut("links") + 22 + laidOut("rechts") + 22);
  // The function call's bars are not counted; the widest block wins.
  const ElementPtr call = make(Type::functionCall, "Aufruf: funktion()");
  EXPECT_DOUBLE_EQ(measureNoWrap(makeElementList({call, make(Type::instruction, "a")}), 1, 1),
                   laidOut("Aufruf: funktion()") + 22);
  // The ratio reaches every line.
  EXPECT_DOUBLE_EQ(measureNoWrap(makeElementList({call}), 1, 2),
                   maxLineWidth("Aufruf: funktion()", 1, 2) + 22);
}

TEST(SubstituteElementText, ReplacesTheBlockAtAnyDepthAndLeavesTheOriginal) {
  const ElementPtr inner = make(Type::instruction, "alt");
  const ElementPtr alt = make(Type::alternative, "c", {}, {inner});
  const ElementPtr loop = make(Type::loopWhile, "w", {alt});
  const ElementList list = makeElementList({make(Type::instruction, "a"), loop});

  const ElementList result = substituteElementText(list, inner->id(), "neu\nzweite");
  ASSERT_EQ(result->size(), 2u);
  const ElementPtr newInner = result->at(1)->children()->at(0)->falseBranch()->at(0);
  EXPECT_EQ(newInner->id(), inner->id());
  EXPECT_EQ(newInner->text(), "neu\nzweite");
  EXPECT_EQ(result->at(1)->text(), "w");
  EXPECT_EQ(inner->text(), "alt");
  EXPECT_EQ(loop->children()->at(0)->falseBranch()->at(0), inner);
  // The replaced block keeps its own lists.
  const ElementList top = substituteElementText(list, loop->id(), "v");
  EXPECT_EQ(top->at(1)->text(), "v");
  EXPECT_EQ(top->at(1)->children(), loop->children());
}

// Measuring with a typed text in place of a block's own gives what measuring
// the substituted list gives, at any depth and for texts that widen or not,
// also when the widths of the other blocks are kept from one keystroke to the
// next.
TEST(MeasureNoWrap, ATypedTextCountsAsIfSubstituted) {
  const ElementPtr inner = make(Type::instruction, "alt");
  const ElementPtr alt = make(Type::alternative, "Bedingung", {make(Type::instruction, "ja")}, {inner});
  const ElementPtr loop = make(Type::loopWhile, "w", {alt});
  const ElementPtr wide = make(Type::loopDoWhile, "breit", {make(Type::instruction, "eine recht breite Zeile")});
  const ElementList list = makeElementList({make(Type::instruction, "a"), loop, wide});
  for (const ElementPtr& block : {inner, alt, loop}) {
    for (const double ratio : {1.0, 2.0}) {
      SettledWidths settled;
      for (const std::string text : {"", "x", "eine viel viel längere Zeile mit Text", "zwei\nZeilen, die zweite länger", "y"}) {
        const TextOverride fresh{block->id(), text};
        const TextOverride kept{block->id(), text, &settled};
        const double expected = measureNoWrap(substituteElementText(list, block->id(), text), 1, ratio);
        EXPECT_EQ(measureNoWrap(list, 1, ratio, &fresh), expected)
            << block->text() << " typed as " << text << " at ratio " << ratio;
        EXPECT_EQ(measureNoWrap(list, 1, ratio, &kept), expected)
            << block->text() << " typed as " << text << " at ratio " << ratio << ", widths kept";
      }
    }
  }
}

}  // namespace
}  // namespace korvi
