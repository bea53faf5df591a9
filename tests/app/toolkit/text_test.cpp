#include "toolkit/box_constraints.h"
#include "toolkit/icon_font.h"
#include "toolkit/text.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace korvi {
namespace {

// The bundled Roboto at 13 px: these numbers are what every machine must get.
TEST(Text, BlockStyleMeasuresFixedNumbers) {
  EXPECT_DOUBLE_EQ(measureTextWidth(QStringLiteral("Anweisung")), 63.78125);
  const LaidOutText one(QStringLiteral("Ag"), TextStyle::block());
  EXPECT_DOUBLE_EQ(one.lineHeight(), 2400.0 / 2048.0 * 13.0);  // hhea ascender + descender
  EXPECT_DOUBLE_EQ(one.height(), one.lineHeight());
  EXPECT_EQ(one.lineCount(), 1);
}

TEST(Text, MeasuredWidthIsTheLaidOutLineWidth) {
  const QString text = QStringLiteral("Wiederhole solange ...");
  const LaidOutText laid(text, TextStyle::block());
  ASSERT_EQ(laid.lineWidths().size(), 1u);
  EXPECT_EQ(measureTextWidth(text), laid.lineWidths()[0]);
  EXPECT_EQ(blockWordMeasurer()("Wiederhole solange ..."), laid.width());
  // UTF-8 words are decoded before measuring.
  EXPECT_EQ(blockWordMeasurer()("Größe"), measureTextWidth(QStringLiteral("Größe")));
}

TEST(Text, LineBreaksAndWrapping) {
  const TextStyle style = TextStyle::block();
  const LaidOutText lines(QStringLiteral("kurz\nviel l\xe4ngere Zeile\n"), style);
  ASSERT_EQ(lines.lineCount(), 3);  // a trailing break opens an empty line
  EXPECT_DOUBLE_EQ(lines.lineWidths()[0], measureTextWidth(QStringLiteral("kurz")));
  EXPECT_DOUBLE_EQ(lines.width(), measureTextWidth(QStringLiteral("viel l\xe4ngere Zeile")));
  EXPECT_EQ(lines.lineWidths()[2], 0.0);
  EXPECT_DOUBLE_EQ(lines.height(), 3 * lines.lineHeight());

  const double anweisung = measureTextWidth(QStringLiteral("Anweisung"));
  const LaidOutText wrapped(QStringLiteral("Anweisung Anweisung"), style, anweisung + 1);
  EXPECT_EQ(wrapped.lineCount(), 2);
  EXPECT_LE(wrapped.width(), anweisung + 1 + measureTextWidth(QStringLiteral(" ")));
  // A word wider than the line is broken inside; a width of 0 still progresses.
  EXPECT_GT(LaidOutText(QStringLiteral("Anweisung"), style, 20).lineCount(), 1);
  EXPECT_EQ(LaidOutText(QStringLiteral("ab"), style, 0).lineCount(), 2);
  // An infinite wrap width is no wrap at all.
  EXPECT_EQ(LaidOutText(QStringLiteral("Anweisung Anweisung"), style, kInfinity).lineCount(), 1);
  // An empty text is one empty line.
  EXPECT_EQ(LaidOutText(QString(), style).lineCount(), 1);
}

// Breaking at spaces only: hyphens offer no break, a word wider than the line
// stands alone and reaches beyond it, and a run of spaces counts as one.
TEST(Text, WrapsAtSpacesOnly) {
  const auto width = [](const char* text) { return measureTextWidth(QString::fromUtf8(text)); };
  struct Case {
    const char* text;
    double wrapWidth;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"Nassi-Shneiderman-Diagramme direkt", width("Nassi-Shneiderman") + 1,
       {"Nassi-Shneiderman-Diagramme", "direkt"}},
      {"Anweisung Anweisung", width("Anweisung") + 1, {"Anweisung", "Anweisung"}},
      {"Anweisung  Anweisung", width("Anweisung Anweisung"), {"Anweisung Anweisung"}},
      {"ab Anweisung cd", 20, {"ab", "Anweisung", "cd"}},
      {"kurz\nkurz lang", 1000, {"kurz", "kurz lang"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LaidOutText laid(QString::fromUtf8(c.text), TextStyle::block(), c.wrapWidth,
                           WrapMode::atSpaces);
    ASSERT_EQ(laid.lineCount(), static_cast<int>(c.lines.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(laid.lineWidths()[i], width(c.lines[i])) << c.lines[i];
    }
  }
  // The default breaks the hyphenated word where the line ends.
  const LaidOutText byWords(QStringLiteral("Nassi-Shneiderman-Diagramme"), TextStyle::block(),
                            width("Nassi-Shneiderman") + 1);
  EXPECT_EQ(byWords.lineWidths()[0], width("Nassi-"));
}

// A line height sets the pitch of the lines; each line's text sits in the
// middle of its box.
TEST(Text, LineHeightSpacesTheLinesAndCentresTheText) {
  TextStyle tall = TextStyle::block();
  tall.lineHeight = 2;  // 26 px lines
  const LaidOutText two(QStringLiteral("A\nA"), tall);
  EXPECT_DOUBLE_EQ(two.lineHeight(), 26);
  EXPECT_DOUBLE_EQ(two.height(), 52);
  EXPECT_DOUBLE_EQ(lineMetricsFor(tall).height(), 26);
  // The top rows of ink of each painted text, below its top-left corner.
  const auto inkTops = [](const LaidOutText& laid) {
    QImage image(40, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      laid.paint(&painter, QPointF(5, 0));
    }
    std::vector<int> tops;
    bool inked = false;
    for (int y = 0; y < image.height(); ++y) {
      bool row = false;
      for (int x = 0; x < image.width(); ++x) row = row || qGray(image.pixel(x, y)) < 128;
      if (row && !inked) tops.push_back(y);
      inked = row;
    }
    return tops;
  };
  const std::vector<int> plain = inkTops(LaidOutText(QStringLiteral("A"), TextStyle::block()));
  const std::vector<int> spaced = inkTops(two);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(spaced.size(), 2u);
  const double half = (26 - lineMetricsFor(TextStyle::block()).height()) / 2;  // 5.38
  EXPECT_NEAR(spaced[0], plain[0] + half, 1);
  EXPECT_EQ(spaced[1], spaced[0] + 26);
}

TEST(Text, StyleChangesScaleTheMeasure) {
  TextStyle scaled = TextStyle::block();
  scaled.textScale = 1.25;  // 16.25 px, a fractional size
  const double base = measureTextWidth(QStringLiteral("Anweisung"));
  EXPECT_NEAR(measureTextWidth(QStringLiteral("Anweisung"), scaled), base * 1.25, 0.5);
  EXPECT_DOUBLE_EQ(lineMetricsFor(scaled).height(), 2400.0 / 2048.0 * 16.25);
  TextStyle bold = TextStyle::block();
  bold.weight = 700;
  EXPECT_GT(measureTextWidth(QStringLiteral("Anweisung"), bold), base);
}

// Widths are remembered; a remembered width must be the fresh measurement of
// the same text in the same style, whatever was measured in between.
TEST(Text, RemeasuringGivesTheFreshWidthInEveryStyle) {
  const auto styled = [](double pixelSize, int weight, double textScale) {
    TextStyle style = TextStyle::block();
    style.pixelSize = pixelSize;
    style.weight = weight;
    style.textScale = textScale;
    return style;
  };
  const std::vector<TextStyle> styles{styled(13, 400, 1), styled(13, 700, 1), styled(16, 400, 1),
                                      styled(13, 400, 1.25), styled(13, 400, 2)};
  const QStringList texts{QStringLiteral("Anweisung"), QStringLiteral("Größe\nzwei"), QString()};
  for (int round = 0; round < 2; ++round) {
    for (const TextStyle& style : styles) {
      for (const QString& text : texts) {
        EXPECT_EQ(measureTextWidth(text, style), LaidOutText(text, style).width())
            << text.toStdString() << " at " << style.scaledPixelSize() << " px, weight " << style.weight;
      }
    }
  }
}

TEST(Text, PaintedInkLiesInsideTheMeasuredBox) {
  const LaidOutText laid(QStringLiteral("Anweisung"), TextStyle::block());
  QImage image(100, 30, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    laid.paint(&painter, QPointF(10, 5));
  }
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(right, 0) << "nothing painted";
  EXPECT_GE(left, 10);
  EXPECT_LE(right, 10 + std::ceil(laid.width()));
  EXPECT_GE(top, 5);
  EXPECT_LE(bottom, 5 + std::ceil(laid.height()));
  // The cap height of 'A' sits just under the ascent (12.06 px below the top).
  EXPECT_NEAR(top, 5 + 12.06 - 9.2, 1.5);
}

TEST(Text, RoundsMeanCharacterWidthUpAboveRatioOne) {
  struct Case { double width; qsizetype length; double ratio; double expected; };
  const Case cases[] = {
      {31.2, 5, 1.5, 100.0 / 3.0},  // 9.36 -> 10 device px per character
      {31.2, 5, 1.0, 31.2},
      {31.2, 5, 0.5, 31.2},
      {7.0, 1, 2.0, 7.0},  // 14 device px exactly: unchanged
      {7.1, 1, 2.0, 7.5},
      {5.0, 0, 2.0, 5.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(roundCharWidthsUp(c.width, c.length, c.ratio), c.expected)
        << c.width << " " << c.length << " " << c.ratio;
  }
}

TEST(IconFont, NamesResolveAndPaint) {
  for (const char* name : {"add_box", "content_paste", "delete_sweep", "edit", "content_copy",
                           "content_cut", "delete", "delete_outline", "drag_indicator"}) {
    EXPECT_NE(IconFont::codepoint(QString::fromLatin1(name)), 0u) << name;
  }
  EXPECT_EQ(IconFont::codepoint(QStringLiteral("delete")), 0xe872u);
  EXPECT_EQ(IconFont::codepoint(QStringLiteral("no_such_icon")), 0u);

  const QImage image = IconFont::pixmap(QStringLiteral("delete"), 18, Qt::red).toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) red += qAlpha(image.pixel(x, y)) > 128;
  EXPECT_GT(red, 30);
}

// The share of two 48 px icons' square where one paints and the other does not.
double differenceOf(const QString& a, const QString& b) {
  const QImage one = IconFont::pixmap(a, 48, Qt::black).toImage();
  const QImage two = IconFont::pixmap(b, 48, Qt::black).toImage();
  int differ = 0;
  for (int y = 0; y < one.height(); ++y)
    for (int x = 0; x < one.width(); ++x)
      differ += (qAlpha(one.pixel(x, y)) > 128) != (qAlpha(two.pixel(x, y)) > 128);
  return double(differ) / (one.width() * one.height());
}

TEST(IconFont, OutlinedNamesDrawTheOutlinedGlyphs) {
  for (const char* name : {"add_box", "delete_sweep", "folder_open", "save", "image",
                           "picture_as_pdf", "light_mode", "dark_mode", "content_copy",
                           "content_cut", "delete"}) {
    const QString filled = QString::fromLatin1(name);
    const QString outlined = QStringLiteral("outlined:") + filled;
    EXPECT_EQ(IconFont::codepoint(outlined), IconFont::codepoint(filled)) << name;
    EXPECT_GT(differenceOf(outlined, QStringLiteral("outlined:no_such_icon")), 0.04) << name;
  }
  // Where the two sets differ, the outlined name draws the outline.
  for (const char* name : {"add_box", "delete_sweep", "light_mode", "delete"}) {
    const QString filled = QString::fromLatin1(name);
    EXPECT_GT(differenceOf(QStringLiteral("outlined:") + filled, filled), 0.03) << name;
  }
  // The outlined square with a plus is hollow between its edge and the plus.
  const QImage box = IconFont::pixmap(QStringLiteral("outlined:add_box"), 48, Qt::black).toImage();
  EXPECT_EQ(qAlpha(box.pixel(12, 12)), 0);
  const QImage solid = IconFont::pixmap(QStringLiteral("add_box"), 48, Qt::black).toImage();
  EXPECT_EQ(qAlpha(solid.pixel(12, 12)), 255);
  EXPECT_EQ(IconFont::codepoint(QStringLiteral("outlined:no_such_icon")), 0u);
}

TEST(Text, SignsThatRobotoLacksHaveABundledFont) {
  TextStyle sign = TextStyle::block();
  sign.family = signFontFamily();
  EXPECT_EQ(QFontInfo(fontFor(sign)).family(), signFontFamily());
  EXPECT_TRUE(QRawFont::fromFont(fontFor(sign)).supportsCharacter(0x2225u));  // "∥"
  EXPECT_FALSE(QRawFont::fromFont(fontFor(TextStyle::block())).supportsCharacter(0x2225u));
}

TEST(Text, ElidesAtTheEndToFit) {
  TextStyle title = TextStyle::block();
  title.weight = 700;
  const QString text = QStringLiteral("Struktogramm");
  const double full = measureTextWidth(text, title);
  EXPECT_EQ(elidedText(text, title, full), text);
  for (double width : {full - 1, full / 2, 20.0}) {
    const QString cut = elidedText(text, title, width);
    ASSERT_TRUE(cut.endsWith(QChar(0x2026))) << width;
    EXPECT_LE(measureTextWidth(cut, title), width);
    EXPECT_TRUE(text.startsWith(cut.chopped(1)));
    // One more character would not fit.
    EXPECT_GT(measureTextWidth(text.left(cut.size()) + QChar(0x2026), title), width);
  }
  EXPECT_EQ(elidedText(text, title, 1), QString());
  EXPECT_EQ(elidedText(QStringLiteral("a\nb"), title, 100), QStringLiteral("a b"));
}

// Qt's own breaking at word boundaries, or anywhere inside a word wider than the
// line, laid out as LaidOutText sets it up: the line widths.
std::vector<double> qtLineWidths(const QString& text, double width) {
  QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
  device.setDotsPerMeterX(3780);
  device.setDotsPerMeterY(3780);
  QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar(QChar::LineSeparator)),
                     fontFor(TextStyle::block()), &device);
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<double> widths;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    widths.push_back(line.naturalTextWidth());
  }
  layout.endLayout();
  return widths;
}

// Words far longer than the line are broken where Qt breaks them, on every line,
// before and after the words around them.
TEST(Text, LongWordsBreakWhereQtBreaksThem) {
  const auto word = [](int length) {
    QString text;
    while (text.size() < length) text += QStringLiteral("Wiederholungsanweisung");
    return text.left(length);
  };
  const struct {
    const char* name;
    QString text;
    double width;
  } cases[] = {
      {"one long word", word(3000), 300},
      {"between words", QStringLiteral("kurz ") + word(1200) + QStringLiteral(" danach noch Worte"), 200},
      {"after a hyphen, with a trailing space", QStringLiteral("Nassi-") + word(900) + QStringLiteral(" "), 150},
      {"over several lines and paragraphs", word(600) + QStringLiteral("\n") + word(5000) + QStringLiteral(" x"), 90.5},
      {"longer than a layout piece on one line", word(5000), 40000},
      {"no width", word(400), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaidOutText laid(c.text, TextStyle::block(), c.width);
    const std::vector<double> expected = qtLineWidths(c.text, c.width);
    ASSERT_EQ(laid.lineWidths().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_NEAR(laid.lineWidths()[i], expected[i], 1e-6) << "line " << i;
  }
}

TEST(Text, EditorDocumentsLayOutLikeLaidOutText) {
  const TextStyle style = TextStyle::block();
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("Anweisung\nZweite Zeile"));
  applyTextStyle(&doc, style);
  const LaidOutText laid(QStringLiteral("Anweisung\nZweite Zeile"), style);
  EXPECT_DOUBLE_EQ(doc.size().height(), laid.height());
  EXPECT_DOUBLE_EQ(doc.idealWidth(), laid.width());

  // A line typed later keeps the height; wrapping matches at the same width.
  QTextCursor cursor(&doc);
  cursor.movePosition(QTextCursor::End);
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("Wiederhole solange ..."));
  const QString all = doc.toPlainText();
  const double width = measureTextWidth(QStringLiteral("Wiederhole")) + 5;
  doc.setTextWidth(width);
  const LaidOutText wrapped(all, style, width);
  EXPECT_DOUBLE_EQ(doc.size().height(), wrapped.height());
}

}  // namespace
}  // namespace korvi
