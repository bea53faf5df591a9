#include "toolkit/text.h"

#include "toolkit/display_list.h"
#include "toolkit/icon_font.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace korvi {
namespace {

constexpr auto kTextFamily = "Roboto";

QPaintDevice* referenceDevice() { return textLayoutDevice(); }

LineMetrics parseHheaMetrics(const QFont& font, double pixelSize) {
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray hhea = raw.fontTable("hhea");
  const QByteArray head = raw.fontTable("head");
  if (hhea.size() >= 10 && head.size() >= 20) {
    const auto* h = reinterpret_cast<const uchar*>(hhea.constData());
    const auto* d = reinterpret_cast<const uchar*>(head.constData());
    const double unitsPerEm = qFromBigEndian<quint16>(d + 18);
    if (unitsPerEm > 0) {
      const double ascender = qFromBigEndian<qint16>(h + 4);
      const double descender = qFromBigEndian<qint16>(h + 6);
      const double lineGap = qFromBigEndian<qint16>(h + 8);
      return {ascender * pixelSize / unitsPerEm,
              (-descender + lineGap) * pixelSize / unitsPerEm};
    }
  }
  const QFontMetricsF fm(font, referenceDevice());
  return {fm.ascent(), fm.descent()};
}

// The line metrics of a font at a size, parsed from its tables once per family,
// weight and size; a newly loaded font starts afresh.
class HheaMemo {
 public:
  static HheaMemo& instance() {
    static HheaMemo memo;
    return memo;
  }
  LineMetrics metrics(const QFont& font, double pixelSize) {
    const Key key{font.family(), font.weight(), font.pixelSize(), pixelSize};
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (const auto found = metrics_.find(key); found != metrics_.end()) return found->second;
    }
    const LineMetrics parsed = parseHheaMetrics(font, pixelSize);
    const std::lock_guard<std::mutex> lock(mutex_);
    metrics_.emplace(key, parsed);
    return parsed;
  }
  void clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    metrics_.clear();
  }

 private:
  struct Key {
    QString family;
    int weight;
    int fontPixelSize;
    double pixelSize;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return qHashMulti(0, key.family, key.weight, key.fontPixelSize, key.pixelSize);
    }
  };
  std::mutex mutex_;
  std::unordered_map<Key, LineMetrics, KeyHash> metrics_;
};

// The font's metrics at `pixelSize`, widened evenly to the style's line height.
LineMetrics readLineMetrics(const QFont& font, double pixelSize, const TextStyle& style) {
  const LineMetrics own = HheaMemo::instance().metrics(font, pixelSize);
  if (style.lineHeight <= 0) return own;
  const double half = (style.lineHeight * pixelSize - own.height()) / 2;
  return {own.ascent + half, own.descent + half};
}

// Widths measured before, by text and style. Measuring is deterministic, so a
// remembered width is exactly what measuring again would give; a change of the
// text scale or of the loaded fonts starts afresh, and the memo is bounded
// because typing keeps making new texts.
class WidthMemo {
 public:
  static WidthMemo& instance() {
    static WidthMemo memo;
    return memo;
  }
  double width(const QString& text, const TextStyle& style) {
    const Key key{text, style.pixelSize, style.weight, style.family};
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (style.textScale != textScale_) {
        widths_.clear();
        textScale_ = style.textScale;
      }
      if (const auto found = widths_.find(key); found != widths_.end()) return found->second;
    }
    const double measured = LaidOutText(text, style).width();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (style.textScale == textScale_) {
      if (widths_.size() >= kMaxEntries) widths_.clear();
      widths_.emplace(key, measured);
    }
    return measured;
  }
  void clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    widths_.clear();
  }

 private:
  static constexpr std::size_t kMaxEntries = 20000;
  struct Key {
    QString text;
    double pixelSize;
    int weight;
    QString family;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return qHashMulti(0, key.text, key.pixelSize, key.weight, key.family);
    }
  };
  std::mutex mutex_;
  double textScale_ = 1.0;
  std::unordered_map<Key, double, KeyHash> widths_;
};

QString withLineSeparators(QString text) {
  text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
  return text;
}

// The text with its lines broken at spaces for `width`: each line takes words
// while they fit, a word wider than the line stands on a line of its own, and
// a run of spaces counts as one.
QString breakAtSpaces(const QString& text, const TextStyle& style, double width) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (line.isEmpty() || measureTextWidth(candidate, style) <= width) {
        line = candidate;
      } else {
        lines.push_back(line);
        line = word;
      }
    }
    lines.push_back(line);
  }
  return lines.join(QLatin1Char('\n'));
}

// Qt's breaking at word boundaries looks ahead to the next place where a line
// may end for every line it fills, so a run without such a place costs the square
// of its length. Runs longer than this are broken beforehand, where Qt's breaking
// anywhere breaks them; shorter ones, every ordinary word, are left to Qt.
constexpr qsizetype kLongRun = 256;
// Long runs are laid out in pieces of at least this many characters, so that no
// layout sees more than a bounded stretch of the run.
constexpr qsizetype kRunPiece = 4096;

// Where `run` breaks on lines of `lineWidth`, breaking anywhere: the start of every
// line after the first, in order.
std::vector<qsizetype> breaksInsideRun(QStringView run, const QFont& font, double lineWidth) {
  std::vector<qsizetype> breaks;
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setWrapMode(QTextOption::WrapAnywhere);
  qsizetype start = 0;
  qsizetype piece = kRunPiece;
  while (start < run.size()) {
    const bool last = run.size() - start <= piece;
    QTextLayout layout(run.mid(start, last ? run.size() - start : piece).toString(), font,
                       referenceDevice());
    layout.setTextOption(option);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(lineWidth);
      starts.push_back(line.textStart());
    }
    layout.endLayout();
    // The last line of a piece may go on in the next one: it starts that piece.
    const std::size_t whole = last ? starts.size() : starts.size() - 1;
    if (whole == 0) {
      piece *= 2;  // the piece fits on one line
      continue;
    }
    for (std::size_t i = 1; i < whole; ++i) breaks.push_back(start + starts[i]);
    if (last) break;
    start += starts[whole];
    breaks.push_back(start);
    piece = kRunPiece;
  }
  return breaks;
}

// The text with a line separator wherever a run longer than kLongRun breaks on
// lines of `lineWidth` (in the layout's units); other texts come back unchanged.
QString breakLongRuns(const QString& text, const QFont& font, double lineWidth) {
  if (text.size() <= kLongRun) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  std::vector<qsizetype> breaks;
  qsizetype start = 0;
  for (qsizetype end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
    qsizetype runEnd = end;
    while (runEnd > start && text.at(runEnd - 1).isSpace()) --runEnd;
    if (runEnd - start <= kLongRun) continue;
    for (qsizetype at : breaksInsideRun(QStringView(text).mid(start, runEnd - start), font, lineWidth))
      breaks.push_back(start + at);
  }
  if (breaks.empty()) return text;
  QString broken;
  broken.reserve(text.size() + static_cast<qsizetype>(breaks.size()));
  qsizetype from = 0;
  for (qsizetype at : breaks) {
    broken.append(QStringView(text).mid(from, at - from));
    broken.append(QChar(QChar::LineSeparator));
    from = at;
  }
  broken.append(QStringView(text).mid(from));
  return broken;
}

}  // namespace

bool loadBundledFonts(const QString& assetsDir) {
  static QHash<QString, bool> loaded;
  const QDir fonts(QDir(assetsDir).filePath(QStringLiteral("fonts")));
  bool ok = true;
  for (const char* file : {"Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Bold.ttf",
                           "DejaVuSans.ttf", "MaterialIcons-Regular.ttf",
                           "material-icons-outlined.woff"}) {
    const QString path = fonts.filePath(QString::fromLatin1(file));
    if (loaded.value(path)) continue;
    const bool added = QFontDatabase::addApplicationFont(path) >= 0;
    loaded.insert(path, added);
    if (added) {  // a new font may measure differently
      WidthMemo::instance().clear();
      HheaMemo::instance().clear();
    }
    ok = ok && added;
  }
  const bool filled =
      IconFont::loadCodepoints(fonts.filePath(QStringLiteral("MaterialIcons-Regular.codepoints")));
  const bool outlined = IconFont::loadCodepoints(
      fonts.filePath(QStringLiteral("material-icons-outlined.codepoints")), true);
  return filled && outlined && ok;
}

QString textFontFamily() { return QString::fromLatin1(kTextFamily); }
QString signFontFamily() { return QStringLiteral("DejaVu Sans"); }

QFont fontFor(const TextStyle& style) {
  QFont font(style.family.isEmpty() ? textFontFamily() : style.family);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.scaledPixelSize()))));
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

LineMetrics lineMetricsFor(const TextStyle& style) {
  return readLineMetrics(fontFor(style), style.scaledPixelSize(), style);
}

LaidOutText::LaidOutText(const QString& text, const TextStyle& style,
                         std::optional<double> wrapWidth, WrapMode mode)
    : style_(style) {
  // Qt loads fonts at whole pixel sizes only; a fractional size is laid out at
  // the nearest whole size and scaled (unhinted glyphs scale linearly).
  const double px = style.scaledPixelSize();
  TextStyle layoutStyle = style;
  layoutStyle.textScale = 1.0;
  layoutStyle.pixelSize = std::max(1.0, std::round(px));
  scale_ = px / layoutStyle.pixelSize;
  const QFont font = fontFor(layoutStyle);
  metrics_ = readLineMetrics(font, px, style);
  const bool wraps = wrapWidth && std::isfinite(*wrapWidth);
  // Breaking at spaces only is decided here; Qt's own breaking also breaks
  // after hyphens, so that mode lays out lines that are broken already.
  const bool byQt = wraps && mode == WrapMode::breakLongWords;
  const double lineWidth = byQt ? std::max(0.0, *wrapWidth) / scale_ : 1e9;
  const QString laid = !wraps ? text
                       : byQt ? breakLongRuns(text, font, lineWidth)
                              : breakAtSpaces(text, style, *wrapWidth);
  layout_ = std::make_unique<QTextLayout>(withLineSeparators(laid), font, referenceDevice());
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setWrapMode(byQt ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout_->setTextOption(option);
  // The shaped glyphs stay with the layout: without them every paint shapes
  // the text again.
  layout_->setCacheEnabled(true);

  layout_->beginLayout();
  for (int i = 0;; ++i) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    // Put the baseline where our own metrics want it.
    const double baseline = (i * metrics_.height() + metrics_.ascent) / scale_;
    line.setPosition(QPointF(0, baseline - line.ascent()));
    lineWidths_.push_back(line.naturalTextWidth() * scale_);
  }
  layout_->endLayout();
}

LaidOutText::~LaidOutText() = default;
LaidOutText::LaidOutText(LaidOutText&&) noexcept = default;
LaidOutText& LaidOutText::operator=(LaidOutText&&) noexcept = default;

double LaidOutText::width() const {
  double widest = 0;
  for (double w : lineWidths_) widest = std::max(widest, w);
  return widest;
}

int LaidOutText::lineCount() const { return static_cast<int>(lineWidths_.size()); }

double LaidOutText::height() const { return lineCount() * metrics_.height(); }

void LaidOutText::paint(QPainter* painter, QPointF topLeft, std::optional<QColor> color) const {
  painter->save();
  painter->setPen(color.value_or(style_.color));
  painter->translate(topLeft);
  painter->scale(scale_, scale_);
  drawTextLayout(painter, *layout_, QPointF(0, 0));
  painter->restore();
}

double measureTextWidth(const QString& text, const TextStyle& style) {
  return WidthMemo::instance().width(text, style);
}

void applyTextStyle(QTextDocument* document, const TextStyle& style) {
  document->setDefaultFont(fontFor(style));
  document->setDocumentMargin(0);
  document->setUseDesignMetrics(true);
  QTextBlockFormat lines;
  lines.setLineHeight(lineMetricsFor(style).height(), QTextBlockFormat::FixedHeight);
  QTextCursor cursor(document);
  cursor.select(QTextCursor::Document);
  cursor.mergeBlockFormat(lines);
}

QString elidedText(const QString& text, const TextStyle& style, double maxWidth) {
  const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (measureTextWidth(line, style) <= maxWidth) return line;
  const QString ellipsis(QChar(0x2026));
  // The longest prefix that fits with the ellipsis (widths grow with the prefix).
  qsizetype fits = 0;
  qsizetype low = 1;
  qsizetype high = line.size() - 1;
  while (low <= high) {
    const qsizetype mid = (low + high) / 2;
    if (measureTextWidth(line.left(mid) + ellipsis, style) <= maxWidth) {
      fits = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (fits > 0 && line.at(fits).isLowSurrogate()) --fits;  // keep pairs whole
  if (fits == 0) return measureTextWidth(ellipsis, style) <= maxWidth ? ellipsis : QString();
  return line.left(fits) + ellipsis;
}

double roundCharWidthsUp(double width, qsizetype length, double devicePixelRatio) {
  if (devicePixelRatio <= 1.0 || length < 1) return width;
  const double n = static_cast<double>(length);
  return std::ceil(width / n * devicePixelRatio) / devicePixelRatio * n;
}

double windowTextScale() { return 1.0; }

WordMeasurer blockWordMeasurer() {
  return [style = TextStyle::block()](std::string_view word) {
    return measureTextWidth(
        QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())), style);
  };
}

QPaintDevice* textLayoutDevice() {
  thread_local QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    return image;
  }();
  return &device;
}

}  // namespace korvi
