#pragma once

// The application's theme: colour roles and text styles that the window widgets
// (toolbar, palette, menus, notices) take their look from. The structogram
// drawing keeps its own fixed colours and does not read the theme.

#include <QColor>
#include <QPalette>

#include "toolkit/text.h"

class QWidget;

namespace korvi {

enum class Brightness { light, dark };

struct ColorScheme {
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
  QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest, surfaceDim, surfaceBright;
  QColor outline, outlineVariant, shadow, scrim;
  QColor inverseSurface, inverseOnSurface, inversePrimary, surfaceTint;
  QColor background, onBackground;

  bool operator==(const ColorScheme&) const = default;
};

// A text style of the theme; lineHeight is a multiple of the size, 0 for the font's own.
struct ThemeTextStyle {
  TextStyle style;
  double lineHeight = 0;

  static ThemeTextStyle make(double size, int weight, double lineHeight, const QColor& color) {
    ThemeTextStyle s;
    s.style.pixelSize = size;
    s.style.weight = weight;
    s.style.color = color;
    s.lineHeight = lineHeight;
    return s;
  }

  bool operator==(const ThemeTextStyle&) const = default;
};

struct ThemeTextTheme {
  ThemeTextStyle titleSmall, bodyMedium, bodySmall, labelSmall;

  bool operator==(const ThemeTextTheme&) const = default;
};

struct ThemeData {
  Brightness brightness = Brightness::light;
  ColorScheme colorScheme;
  QColor screenBackground;  // the page behind everything, also the canvas backdrop
  QColor canvasColor;       // menus and other sheets
  QColor dividerColor;
  QColor iconColor;
  QColor disabledColor;     // black or white at 38 %
  ThemeTextTheme textTheme;

  // Seed 0xFF2196F3, tonal spot, light.
  static ThemeData light();
  // Colours and sizes at t between a (0) and b (1); brightness switches at the middle.
  static ThemeData lerp(const ThemeData& a, const ThemeData& b, double t);

  // The palette for Qt's own components (tooltips, text fields, buttons).
  QPalette toPalette() const;

  // The theme of the nearest ThemeScope above `widget` (the light theme when none).
  static const ThemeData& of(const QWidget* widget);

  bool operator==(const ThemeData&) const = default;
};

}  // namespace korvi
