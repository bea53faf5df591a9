/*
 * Draws named icons from icon fonts by looking up each name's codepoint in one of two tables,
 * filled from text files of name and hexadecimal pairs. A name with the outlined prefix uses the
 * outlined table and font family. paint centres the glyph in a rectangle, and pixmap and icon
 * rasterise through it, so tables must be loaded before any icon appears.
 */
#include "toolkit/icon_font.h"

#include <QFile>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace korvi {
namespace {

const QString kOutlinedPrefix = QStringLiteral("outlined:");

// The two tables are never cleared: a later load adds names and overwrites duplicates.
QHash<QString, char32_t>& codepoints(bool outlined) {
  static QHash<QString, char32_t> filled;
  static QHash<QString, char32_t> outlinedTable;
  return outlined ? outlinedTable : filled;
}

bool isOutlined(const QString& name) { return name.startsWith(kOutlinedPrefix); }

}  // namespace

QString IconFont::family() { return QStringLiteral("Material Icons"); }
QString IconFont::outlinedFamily() { return QStringLiteral("Material Icons Outlined"); }

// Each line must split into exactly two fields, the second hexadecimal. For example, "abc 41f"
// maps "abc" to 0x41f, and malformed lines are skipped. The result is true whenever the table is
// non-empty, even if this file added nothing.
bool IconFont::loadCodepoints(const QString& path, bool outlined) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  auto& table = codepoints(outlined);
  while (!file.atEnd()) {
    const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
    if (parts.size() != 2) continue;
    bool ok = false;
    const uint cp = parts[1].toUInt(&ok, 16);
    if (ok) table.insert(QString::fromLatin1(parts[0]), static_cast<char32_t>(cp));
  }
  return !table.isEmpty();
}

// An unknown name yields 0, which paint takes as nothing to draw.
char32_t IconFont::codepoint(const QString& name) {
  if (isOutlined(name)) return codepoints(true).value(name.mid(kOutlinedPrefix.size()), 0);
  return codepoints(false).value(name, 0);
}

void IconFont::paint(QPainter* painter, const QRectF& rect, const QString& name, double size,
                     const QColor& color) {
  const char32_t cp = codepoint(name);
  if (cp == 0) return;
  QFont font(isOutlined(name) ? outlinedFamily() : family());
  // The size is rounded to whole pixels with a floor of 1, so 0.4 becomes 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setHintingPreference(QFont::PreferNoHinting);
  // Saving and restoring keeps the caller's font and pen.
  painter->save();
  painter->setFont(font);
  painter->setPen(color);
  painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
  painter->restore();
}

QPixmap IconFont::pixmap(const QString& name, double size, const QColor& color,
                         double devicePixelRatio) {
  // The side is counted in device pixels, so size 20 at ratio 1.5 gives 30. The painted rectangle
  // stays logical because of the pixel ratio.
  const int side = static_cast<int>(std::ceil(size * devicePixelRatio));
  QPixmap pm(side, side);
  pm.setDevicePixelRatio(devicePixelRatio);
  pm.fill(Qt::transparent);
  QPainter painter(&pm);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paint(&painter, QRectF(0, 0, size, size), name, size, color);
  return pm;
}

QIcon IconFont::icon(const QString& name, double size, const QColor& color) {
  QIcon icon;
  // Adds 1x and 2x renderings so that QIcon can pick one by the screen's pixel ratio.
  for (double ratio : {1.0, 2.0}) icon.addPixmap(pixmap(name, size, color, ratio));
  return icon;
}

}  // namespace korvi
