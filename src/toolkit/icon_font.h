#pragma once

// The Material icon fonts, glyphs by name ("delete", "content_copy", ...). A
// name with the prefix "outlined:" ("outlined:add_box") is drawn from the
// outlined set, any other from the filled one. Names and codepoints come from
// the codepoints file bundled next to each font (one "name hexcodepoint" per
// line); loadBundledFonts() reads them.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace korvi {

class IconFont {
 public:
  static QString family();          // "Material Icons"
  static QString outlinedFamily();  // "Material Icons Outlined"
  static bool loadCodepoints(const QString& path, bool outlined = false);
  // The codepoint of a named icon, 0 when unknown.
  static char32_t codepoint(const QString& name);

  // Draws the named icon centred in `rect`, `size` px tall, in `color`.
  static void paint(QPainter* painter, const QRectF& rect, const QString& name, double size,
                    const QColor& color);
  static QPixmap pixmap(const QString& name, double size, const QColor& color,
                        double devicePixelRatio = 1.0);
  static QIcon icon(const QString& name, double size, const QColor& color);
};

}  // namespace korvi
