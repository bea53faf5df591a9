/*
 * Builds the dark theme by setting a handful of colour roles explicitly and copying the remaining
 * roles from them. It then adds its own screen, canvas, divider, icon and disabled colours and
 * four text styles.
 */
#include "theme/app_theme_dark.h"

namespace korvi {
namespace {

// The alpha comes from the value's top byte, so every colour here spells it out; a bare RGB value
// would come out fully transparent.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

}  // namespace

ThemeData AppThemeDark::build() {
  ColorScheme c;
  c.primary = argb(0xFF42A5F5);
  c.onPrimary = argb(0xFF0F172A);
  c.primaryContainer = argb(0xFF1E3A5F);
  c.onPrimaryContainer = argb(0xFFE2E8F0);
  c.secondary = argb(0xFF42A5F5);
  c.onSecondary = argb(0xFF0F172A);
  c.error = argb(0xFFEF5350);
  c.onError = argb(0xFF0F172A);
  c.surface = argb(0xFF1E293B);
  c.onSurface = argb(0xFFE2E8F0);
  c.onSurfaceVariant = argb(0xFF94A3B8);
  c.outline = argb(0xFF334155);
  c.outlineVariant = argb(0xFF475569);
  c.background = argb(0xFF121212);
  c.onBackground = argb(0xFFFFFFFF);
  // The roles not chosen above follow from those that are, as a dark scheme
  // built from a few roles does.
  c.secondaryContainer = c.secondary;
  c.onSecondaryContainer = c.onSecondary;
  c.tertiary = c.secondary;
  c.onTertiary = c.onSecondary;
  c.tertiaryContainer = c.tertiary;
  c.onTertiaryContainer = c.onTertiary;
  c.errorContainer = c.error;
  c.onErrorContainer = c.onError;
  c.surfaceVariant = c.surface;
  c.surfaceContainerLowest = c.surface;
  c.surfaceContainerLow = c.surface;
  c.surfaceContainer = c.surface;
  c.surfaceContainerHigh = c.surface;
  c.surfaceContainerHighest = c.surface;
  c.surfaceDim = c.surface;
  c.surfaceBright = c.surface;
  c.shadow = argb(0xFF000000);
  c.scrim = argb(0xFF000000);
  // The inverse roles swap the surface with its text colour, so anything drawn in the inverse
  // colours, such as notices, is light with dark text.
  c.inverseSurface = c.onSurface;
  c.inverseOnSurface = c.surface;
  c.inversePrimary = c.onPrimary;
  c.surfaceTint = c.primary;

  ThemeData theme;
  theme.brightness = Brightness::dark;
  theme.colorScheme = c;
  theme.screenBackground = argb(0xFF0F172A);
  theme.canvasColor = argb(0xFF0B1220);
  theme.dividerColor = argb(0xFF334155);
  theme.iconColor = argb(0xFF94A3B8);
  theme.disabledColor = argb(0x62FFFFFF);

  // Turns a packed ARGB value into the style's colour and passes the size, weight and line height
  // to ThemeTextStyle::make unchanged.
  auto style = [](double size, int weight, double lineHeight, QRgb color) {
    return ThemeTextStyle::make(size, weight, lineHeight, argb(color));
  };
  theme.textTheme.titleSmall = style(12, 700, 0, 0xFFE2E8F0);
  theme.textTheme.bodyMedium = style(13, 400, 1.4, 0xFFE2E8F0);
  theme.textTheme.bodySmall = style(12, 400, 1.35, 0xFF94A3B8);
  theme.textTheme.labelSmall = style(10, 700, 0, 0xFF94A3B8);
  return theme;
}

}  // namespace korvi
