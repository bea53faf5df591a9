#pragma once

// Drop shadows under raised cards, menus, chips and handles. Three looks: stacked rings of
// falling opacity (cheap, drawn straight), and a blurred elevation shadow
// (rendered once per size and cached); a disc fades out with a radial gradient.

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

class QPainter;

namespace korvi {

// One layer of rings: `steps` rounded rectangles around the shape, moved `dy`
// down, grown by `spread` in the middle ring, each with alpha / steps.
struct ShadowRings {
  double dy;
  int steps;
  double spread;
  double alpha;
};

// The rings of `layers` under a rounded rectangle, drawn outermost first.
void paintShadow(QPainter* painter, const QRectF& rect, double radius,
                 std::initializer_list<ShadowRings> layers, const QColor& color = Qt::black);

// A round shadow under a disc of `radius` at `centre`: moved `dy` down, solid
// out to radius - dy and fading to nothing at radius + blur.
void paintDiscShadow(QPainter* painter, QPointF centre, double radius, double dy, double blur,
                     const QColor& color);

// A soft shadow under a rounded rectangle raised by `elevation`; it reaches at
// most shadowReach(elevation) beyond the rectangle.
void paintElevationShadow(QPainter* painter, const QRectF& rect, double radius, double elevation);
int shadowReach(double elevation);

}  // namespace korvi
