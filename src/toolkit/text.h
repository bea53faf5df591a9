#pragma once

// Text measuring and painting on one QTextLayout set-up, so that what is
// measured is exactly what is drawn.
//
// Widths come from Qt's shaping (HarfBuzz, kerning on, no hinting, design
// metrics), so they are fractional and the same at every zoom. Line heights
// and baselines come from the font's own 'hhea' ascender and descender, not
// from Qt's line metrics (which use the OS/2 values and round the height up):
// one line of 13 px Roboto is 15.234375 px tall.

#include "state/platform.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextDocument;
class QTextLayout;

namespace korvi {

// The device every text layout is made against (96 dpi, one per thread), so that
// nothing depends on the screen a layout happens to be made on.
QPaintDevice* textLayoutDevice();

struct TextStyle {
  double pixelSize = 13.0;
  int weight = 400;  // CSS-style weight: 400 normal, 500 medium, 700 bold
  QColor color = Qt::black;
  double textScale = 1.0;  // the window's text scaler, multiplies the size
  QString family;          // empty: the bundled text family (Roboto)
  // The line pitch as a multiple of the size, the extra room split evenly above
  // and below the text; 0: the font's own line height.
  double lineHeight = 0;

  // Block text of the structograms: black, 13 px, weight 400.
  static TextStyle block() { return {}; }

  double scaledPixelSize() const { return pixelSize * textScale; }
  bool operator==(const TextStyle&) const = default;
};

// The window's text scaler, the one source of every block text's textScale. Qt
// already brings the desktop's text size in through the font DPI (the device
// pixel ratio), so the window adds no scale of its own: 1.
double windowTextScale();

// Font loading. `assetsDir` is the module's assets folder (the one holding
// fonts/). Registers Roboto Regular/Medium/Bold and the icon font, and reads the
// icon names. Safe to call more than once; returns false when a font is missing.
bool loadBundledFonts(const QString& assetsDir);
QString textFontFamily();  // "Roboto"
// "DejaVu Sans": the bundled family for signs that Roboto lacks (such as "∥").
QString signFontFamily();

// The QFont for a style: no hinting, kerning on, at the nearest whole pixel size
// (Qt loads no fractional sizes). For widgets and editors that need a QFont;
// measuring and painting below go through LaidOutText, which scales exactly.
QFont fontFor(const TextStyle& style);

// Vertical metrics of a style, from the font's hhea table (widened to the
// style's line height where it sets one).
struct LineMetrics {
  double ascent = 0;
  double descent = 0;
  double height() const { return ascent + descent; }
};
LineMetrics lineMetricsFor(const TextStyle& style);

// Where a wrapped text may break its lines.
enum class WrapMode {
  // At word boundaries (after hyphens too), and inside a word only when the
  // word alone is wider than the line.
  breakLongWords,
  // At spaces only, a run of spaces counting as one; a word wider than the line
  // stands on a line of its own and reaches beyond the width.
  atSpaces,
};

// A text laid out left to right. Each '\n' starts a new line. Without a wrap
// width the text is not wrapped; with one it breaks as `mode` says.
class LaidOutText {
 public:
  LaidOutText(const QString& text, const TextStyle& style,
              std::optional<double> wrapWidth = std::nullopt,
              WrapMode mode = WrapMode::breakLongWords);
  ~LaidOutText();
  LaidOutText(LaidOutText&&) noexcept;
  LaidOutText& operator=(LaidOutText&&) noexcept;

  double width() const;  // the widest line
  double height() const;  // lineCount() * line height
  int lineCount() const;
  const std::vector<double>& lineWidths() const { return lineWidths_; }
  double lineHeight() const { return metrics_.height(); }
  const TextStyle& style() const { return style_; }

  // Draws the text with its top-left corner at `topLeft`, in the style's colour
  // or in `color` when given.
  void paint(QPainter* painter, QPointF topLeft,
             std::optional<QColor> color = std::nullopt) const;

 private:
  TextStyle style_;
  LineMetrics metrics_;
  double scale_ = 1.0;  // drawing size / layout size, for fractional sizes
  std::unique_ptr<QTextLayout> layout_;
  std::vector<double> lineWidths_;
};

// The width of `text` laid out as one line without a limit (line breaks make
// several lines; the widest counts). Widths are remembered by text and style
// (bounded, dropped when the text scale or the fonts change), so measuring a
// whole diagram again on every keystroke lays out only the new text.
double measureTextWidth(const QString& text, const TextStyle& style = TextStyle::block());

// Sets up a document (of an editor: QGraphicsTextItem, QTextEdit) to lay out
// like LaidOutText: the style's font, design metrics, no margin, and every line
// as tall as lineMetricsFor(style); blocks typed later keep that height.
// Apply again after setPlainText().
void applyTextStyle(QTextDocument* document, const TextStyle& style);

// `text` on one line, cut at the end with an ellipsis ("…") where it is wider
// than `maxWidth`; measured as LaidOutText measures.
QString elidedText(const QString& text, const TextStyle& style, double maxWidth);

// Above a device pixel ratio of 1, rounds the mean width per character up to
// whole device pixels: ceil(w / n * ratio) / ratio * n. `length` is in UTF-16
// code units; a length below 1 or a ratio of at most 1 leaves the width as is.
double roundCharWidthsUp(double width, qsizetype length, double devicePixelRatio);

// The core's word measurer (state/platform.h): a UTF-8 word in the block style,
// unscaled, as the core's widths are.
WordMeasurer blockWordMeasurer();

}  // namespace korvi
