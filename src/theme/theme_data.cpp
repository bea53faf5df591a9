/*
 * Defines the light theme, interpolation between two themes, the mapping of a theme onto a Qt
 * palette, and the lookup of a widget's theme. lerp mixes colours channel by channel, alpha
 * included, and mixes text sizes, weights and line heights numerically; any field it does not mix
 * comes from whichever end t is nearer. toPalette fills the three colour groups alike, then dims
 * the disabled group's text roles. of falls back to one static light theme when no ThemeScope
 * encloses the widget.
 */
#include "theme/theme_data.h"

#include <algorithm>
#include <cmath>

#include "theme/theme_scope.h"

namespace korvi {
namespace {

QColor argb(QRgb value) { return QColor::fromRgba(value); }

// Rounds to the nearest integer and clamps to a valid channel value. For example, 0 to 255 at
// t=0.5 gives lround(127.5), which is 128.
int lerpChannel(int a, int b, double t) {
  return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255);
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
  return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

double lerpValue(double a, double b, double t) { return a + (b - a) * t; }

ThemeTextStyle lerpStyle(const ThemeTextStyle& a, const ThemeTextStyle& b, double t) {
  // Fields other than size, weight, colour and line height come from a below the midpoint and from
  // b from the midpoint on.
  ThemeTextStyle result = t < 0.5 ? a : b;
  // Size and line height move linearly, while the weight rounds to the nearest hundred. For
  // example, 400 to 700 at t=0.5 gives 550, /100 = 5.5, which rounds to 6, so 600.
  result.style.pixelSize = lerpValue(a.style.pixelSize, b.style.pixelSize, t);
  // Weights move in steps of 100, as fonts have them.
  result.style.weight = static_cast<int>(
      std::lround(lerpValue(a.style.weight, b.style.weight, t) / 100.0) * 100);
  result.style.color = lerpColor(a.style.color, b.style.color, t);
  result.lineHeight = lerpValue(a.lineHeight, b.lineHeight, t);
  return result;
}

}  // namespace

ThemeData ThemeData::light() {
  ColorScheme c;
  c.primary = argb(0xFF36618E);
  c.onPrimary = argb(0xFFFFFFFF);
  c.primaryContainer = argb(0xFFD1E4FF);
  c.onPrimaryContainer = argb(0xFF194975);
  c.secondary = argb(0xFF535F70);
  c.onSecondary = argb(0xFFFFFFFF);
  c.secondaryContainer = argb(0xFFD7E3F7);
  c.onSecondaryContainer = argb(0xFF3B4858);
  c.tertiary = argb(0xFF6B5778);
  c.onTertiary = argb(0xFFFFFFFF);
  c.tertiaryContainer = argb(0xFFF2DAFF);
  c.onTertiaryContainer = argb(0xFF523F5F);
  c.error = argb(0xFFBA1A1A);
  c.onError = argb(0xFFFFFFFF);
  c.errorContainer = argb(0xFFFFDAD6);
  c.onErrorContainer = argb(0xFF93000A);
  c.surface = argb(0xFFF8F9FF);
  c.onSurface = argb(0xFF191C20);
  c.surfaceVariant = argb(0xFFDFE2EB);
  c.onSurfaceVariant = argb(0xFF43474E);
  c.surfaceContainerLowest = argb(0xFFFFFFFF);
  c.surfaceContainerLow = argb(0xFFF2F3FA);
  c.surfaceContainer = argb(0xFFECEEF4);
  c.surfaceContainerHigh = argb(0xFFE6E8EE);
  c.surfaceContainerHighest = argb(0xFFE1E2E8);
  c.surfaceDim = argb(0xFFD8DAE0);
  c.surfaceBright = argb(0xFFF8F9FF);
  c.outline = argb(0xFF73777F);
  c.outlineVariant = argb(0xFFC3C7CF);
  c.shadow = argb(0xFF000000);
  c.scrim = argb(0xFF000000);
  c.inverseSurface = argb(0xFF2E3135);
  c.inverseOnSurface = argb(0xFFEFF0F7);
  c.inversePrimary = argb(0xFFA0CAFD);
  c.surfaceTint = argb(0xFF36618E);
  c.background = argb(0xFFF8F9FF);
  c.onBackground = argb(0xFF191C20);

  ThemeData theme;
  theme.brightness = Brightness::light;
  theme.colorScheme = c;
  theme.screenBackground = argb(0xFFF0F0F0);
  theme.canvasColor = c.surface;
  // The usual light Material 3 defaults.
  theme.dividerColor = c.outlineVariant;
  theme.iconColor = c.onSurfaceVariant;
  theme.disabledColor = argb(0x61000000);
  theme.textTheme.titleSmall = ThemeTextStyle::make(14, 500, 1.43, c.onSurface);
  theme.textTheme.bodyMedium = ThemeTextStyle::make(14, 400, 1.43, c.onSurface);
  theme.textTheme.bodySmall = ThemeTextStyle::make(12, 400, 1.33, c.onSurface);
  theme.textTheme.labelSmall = ThemeTextStyle::make(11, 500, 1.45, c.onSurface);
  return theme;
}

ThemeData ThemeData::lerp(const ThemeData& a, const ThemeData& b, double t) {
  // Outside (0, 1) the end theme is returned unchanged, so a t that overshoots never extrapolates
  // colours.
  if (t <= 0) return a;
  if (t >= 1) return b;
  // Starting from the nearer end carries over the brightness and every field not mixed below; at
  // exactly t=0.5 that end is b.
  ThemeData r = t < 0.5 ? a : b;
  auto mix = [t](const QColor& x, const QColor& y) { return lerpColor(x, y, t); };
  const ColorScheme& x = a.colorScheme;
  const ColorScheme& y = b.colorScheme;
  ColorScheme& c = r.colorScheme;
// Every colour role must be listed here. A role left out keeps the nearer end's value and jumps at
// t=0.5 instead of fading.
#define KORVI_LERP_ROLE(role) c.role = mix(x.role, y.role)
  KORVI_LERP_ROLE(primary); KORVI_LERP_ROLE(onPrimary); KORVI_LERP_ROLE(primaryContainer);
  KORVI_LERP_ROLE(onPrimaryContainer); KORVI_LERP_ROLE(secondary); KORVI_LERP_ROLE(onSecondary);
  KORVI_LERP_ROLE(secondaryContainer); KORVI_LERP_ROLE(onSecondaryContainer);
  KORVI_LERP_ROLE(tertiary); KORVI_LERP_ROLE(onTertiary); KORVI_LERP_ROLE(tertiaryContainer);
  KORVI_LERP_ROLE(onTertiaryContainer); KORVI_LERP_ROLE(error); KORVI_LERP_ROLE(onError);
  KORVI_LERP_ROLE(errorContainer); KORVI_LERP_ROLE(onErrorContainer); KORVI_LERP_ROLE(surface);
  KORVI_LERP_ROLE(onSurface); KORVI_LERP_ROLE(surfaceVariant); KORVI_LERP_ROLE(onSurfaceVariant);
  KORVI_LERP_ROLE(surfaceContainerLowest); KORVI_LERP_ROLE(surfaceContainerLow);
  KORVI_LERP_ROLE(surfaceContainer); KORVI_LERP_ROLE(surfaceContainerHigh);
  KORVI_LERP_ROLE(surfaceContainerHighest); KORVI_LERP_ROLE(surfaceDim);
  KORVI_LERP_ROLE(surfaceBright); KORVI_LERP_ROLE(outline); KORVI_LERP_ROLE(outlineVariant);
  KORVI_LERP_ROLE(shadow); KORVI_LERP_ROLE(scrim); KORVI_LERP_ROLE(inverseSurface);
  KORVI_LERP_ROLE(inverseOnSurface); KORVI_LERP_ROLE(inversePrimary);
  KORVI_LERP_ROLE(surfaceTint); KORVI_LERP_ROLE(background); KORVI_LERP_ROLE(onBackground);
#undef KORVI_LERP_ROLE
  r.screenBackground = mix(a.screenBackground, b.screenBackground);
  r.canvasColor = mix(a.canvasColor, b.canvasColor);
  r.dividerColor = mix(a.dividerColor, b.dividerColor);
  r.iconColor = mix(a.iconColor, b.iconColor);
  r.disabledColor = mix(a.disabledColor, b.disabledColor);
  r.textTheme.titleSmall = lerpStyle(a.textTheme.titleSmall, b.textTheme.titleSmall, t);
  r.textTheme.bodyMedium = lerpStyle(a.textTheme.bodyMedium, b.textTheme.bodyMedium, t);
  r.textTheme.bodySmall = lerpStyle(a.textTheme.bodySmall, b.textTheme.bodySmall, t);
  r.textTheme.labelSmall = lerpStyle(a.textTheme.labelSmall, b.textTheme.labelSmall, t);
  return r;
}

QPalette ThemeData::toPalette() const {
  const ColorScheme& c = colorScheme;
  QPalette p;
  // Active, inactive and disabled get the same colours, so an inactive window looks like an active
  // one; only the disabled text roles are changed afterwards.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, screenBackground);
    p.setColor(group, QPalette::WindowText, c.onSurface);
    p.setColor(group, QPalette::Base, c.surface);
    p.setColor(group, QPalette::AlternateBase, c.surfaceContainer);
    p.setColor(group, QPalette::Text, c.onSurface);
    p.setColor(group, QPalette::PlaceholderText, c.onSurfaceVariant);
    p.setColor(group, QPalette::Button, c.surface);
    p.setColor(group, QPalette::ButtonText, c.primary);
    p.setColor(group, QPalette::BrightText, c.onPrimary);
    p.setColor(group, QPalette::Highlight, c.primary);
    p.setColor(group, QPalette::HighlightedText, c.onPrimary);
    p.setColor(group, QPalette::Link, c.primary);
    p.setColor(group, QPalette::ToolTipBase, c.inverseSurface);
    p.setColor(group, QPalette::ToolTipText, c.inverseOnSurface);
    p.setColor(group, QPalette::Light, c.surfaceBright);
    p.setColor(group, QPalette::Midlight, c.outlineVariant);
    p.setColor(group, QPalette::Mid, c.outline);
    p.setColor(group, QPalette::Dark, c.outline);
    p.setColor(group, QPalette::Shadow, c.shadow);
  }
  // Disabled text is the normal text colour at 38% opacity, overriding the values just set in the
  // disabled group.
  QColor disabled = c.onSurface;
  disabled.setAlphaF(0.38f);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

const ThemeData& ThemeData::of(const QWidget* widget) {
  if (ThemeScope* scope = ThemeScope::of(widget)) return scope->theme();
  // Built once on first use and shared, so the reference returned stays valid for the rest of the
  // program.
  static const ThemeData fallback = light();
  return fallback;
}

}  // namespace korvi
