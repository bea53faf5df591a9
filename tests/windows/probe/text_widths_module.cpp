// A UI module that measures block texts with the editor's text layout, and with
// the font metrics that eliding a diagram title uses, and prints one line per case
// on standard output: what the Windows build measures must be what the Linux
// build measures, to the last digit. Last, the width of the tooltip that Qt
// shows for a widget of the editor (in the editor's font on both systems).
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <optional>

#include "korvi_module.h"
#include "theme/theme_scope.h"
#include "toolkit/text.h"

namespace {

constexpr const char* kTooltip = "Design: System";

// The width of the tooltip label that a widget below the theme scope asks for.
int tooltipWidth() {
  korvi::ThemeScope scope;
  auto* widget = new QWidget(&scope);
  widget->setToolTip(QString::fromUtf8(kTooltip));
  QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), QPoint(100, 100));
  QApplication::sendEvent(widget, &help);
  int width = -1;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowType() == Qt::ToolTip && w->isVisible()) width = w->width();
  }
  return width;
}

struct Case {
  const char* text;
  int weight;
  double pixelSize;
  std::optional<double> wrap;
};

const Case kCases[] = {
    {"Anweisung", 400, 13, std::nullopt},
    {"Größe", 400, 13, std::nullopt},
    {"Solange i < 10", 400, 13, std::nullopt},
    {"summe := summe + zahl[i] * 2", 400, 13, std::nullopt},
    {"Ausgabe(\"Äußere Schleife über alle Einträge\")", 400, 13, std::nullopt},
    {"Wiederhole bis fertig", 500, 13, std::nullopt},
    {"Struktogramm 1", 700, 16, std::nullopt},
    {"Ein recht langer Text, der in mehrere Zeilen umbricht, weil er nicht passt", 400, 13,
     120.0},
    {"Zoom: 1.37", 400, 13 * 1.37, std::nullopt},
};

}  // namespace

extern "C" KORVI_MODULE_EXPORT int korvi_module_main(const KorviModuleBinding* binding) {
  if (!binding || !binding->assets_path ||
      !korvi::loadBundledFonts(QString::fromUtf8(binding->assets_path))) {
    std::fprintf(stderr, "text widths: the bundled fonts did not load\n");
    return 1;
  }
  for (const Case& c : kCases) {
    korvi::TextStyle style = korvi::TextStyle::block();
    style.weight = c.weight;
    style.pixelSize = c.pixelSize;
    const korvi::LaidOutText text(QString::fromUtf8(c.text), style, c.wrap);
    const double advance =
        QFontMetricsF(korvi::fontFor(style)).horizontalAdvance(QString::fromUtf8(c.text));
    std::printf("%s | %d %.2f | width %.6f lines %d height %.6f advance %.6f\n", c.text,
                c.weight, c.pixelSize, text.width(), text.lineCount(), text.height(), advance);
  }
  std::printf("tooltip %s | width %d\n", kTooltip, tooltipWidth());
  std::fflush(stdout);
  return 0;
}
