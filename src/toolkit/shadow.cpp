/*
 * Draws drop shadows in three ways: stacked translucent rounded rects, a radial gradient under a
 * disc, and blurred elevation images. The elevation path draws two offset rounded rects, blurs the
 * alpha of each with repeated box blurs, and composites them into one image that is reach pixels
 * larger on every side. That image is cached by size, radius and elevation, and is drawn back
 * offset by reach so the shape lines up with rect.
 */
#include "toolkit/shadow.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace korvi {
namespace {

// Key light from above and ambient light all round, as Material draws them.
struct ShadowLayer {
  double dy, sigma, alpha;
};
std::vector<ShadowLayer> layersFor(double elevation) {
  // At elevation 4 the first layer gets dy 2, sigma 2 and alpha 0.20, and the second dy 0.4, sigma
  // 1.4 and alpha 0.12.
  return {{0.5 * elevation, 0.5 * elevation, 0.20}, {0.1 * elevation, 0.35 * elevation, 0.12}};
}

// Three box blurs in a row come close to a Gaussian of `sigma`; only alpha is
// blurred, the colour stays black.
void blurAlpha(QImage& image, double sigma) {
  // For sigma 2: sqrt(17) ≈ 4.12, so (4.12 − 1) / 2 ≈ 1.56, which rounds to a radius of 2. For
  // sigma 0.5 the result rounds to 0, and no blur is applied.
  const int radius = std::max(
      0, static_cast<int>(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
  if (radius == 0) return;
  const int w = image.width();
  const int h = image.height();
  std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
  auto pass = [&](int count, int length, auto pixelAt) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < length; ++j) line[j] = qAlpha(*pixelAt(i, j));
      int sum = 0;
      // The first window sums [−radius, radius] and counts pixels outside the line as 0, so the
      // alpha fades out toward the edges.
      for (int j = -radius; j <= radius; ++j) sum += (j >= 0 && j < length) ? line[j] : 0;
      const int span = 2 * radius + 1;
      for (int j = 0; j < length; ++j) {
        *pixelAt(i, j) = static_cast<QRgb>(sum / span) << 24;
        // Slides the window one step: the pixel leaving on the left is subtracted and the one
        // entering on the right is added.
        const int out = j - radius;
        const int in = j + radius + 1;
        if (out >= 0) sum -= line[out];
        if (in < length) sum += line[in];
      }
    }
  };
  auto rowPixel = [&](int y, int x) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; };
  auto columnPixel = [&](int x, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; };
  for (int i = 0; i < 3; ++i) {
    pass(h, w, rowPixel);
    pass(w, h, columnPixel);
  }
}

const QImage& shadowImage(QSize size, double radius, double elevation) {
  using Key = std::tuple<int, int, int, int>;
  static std::map<Key, QImage> cache;
  // Radius and elevation are rounded to quarter pixels, so radii 2.0 and 2.1 share key 8.
  const Key key{size.width(), size.height(), static_cast<int>(std::lround(radius * 4)),
                static_cast<int>(std::lround(elevation * 4))};
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  // Once the cache holds more than 32 entries it is emptied completely; a returned reference stays
  // valid until such a clear.
  if (cache.size() > 32) cache.clear();

  const int reach = shadowReach(elevation);
  // A 100×40 shape at elevation 4 has a reach of 6, giving a 112×52 image.
  const QSize whole = size + QSize(2 * reach, 2 * reach);
  QImage result(whole, QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  QPainter combined(&result);
  for (const ShadowLayer& layer : layersFor(elevation)) {
    QImage image(whole, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, static_cast<int>(std::lround(layer.alpha * 255))));
      // The shape is inset by reach so the blur has room to spread, and shifted down by the
      // layer's dy.
      p.drawRoundedRect(QRectF(QPointF(reach, reach + layer.dy), QSizeF(size)), radius, radius);
    }
    blurAlpha(image, layer.sigma);
    combined.drawImage(0, 0, image);
  }
  // The painter is ended before result is moved into the cache.
  combined.end();
  return cache.emplace(key, std::move(result)).first->second;
}

}  // namespace

void paintShadow(QPainter* painter, const QRectF& rect, double radius,
                 std::initializer_list<ShadowRings> layers, const QColor& color) {
  painter->save();
  painter->setPen(Qt::NoPen);
  for (const ShadowRings& layer : layers) {
    for (int i = layer.steps; i >= 1; --i) {
      // With 4 steps and spread 0, grow runs from 2 down to −1, so the largest rect is drawn
      // first. Each rect gets alpha / steps, so the centre, where all of them overlap, builds up
      // toward alpha.
      const double grow = layer.spread + i - layer.steps / 2.0;
      const QRectF r = rect.translated(0, layer.dy).adjusted(-grow, -grow, grow, grow);
      QColor c = color;
      c.setAlphaF(layer.alpha / layer.steps);
      painter->setBrush(c);
      const double rr = std::max(0.0, radius + grow);
      painter->drawRoundedRect(r, rr, rr);
    }
  }
  painter->restore();
}

void paintDiscShadow(QPainter* painter, QPointF centre, double radius, double dy, double blur,
                     const QColor& color) {
  const QPointF at = centre + QPointF(0, dy);
  QRadialGradient gradient(at, radius + blur);
  gradient.setColorAt(0.0, color);
  // The solid colour ends at (radius − dy) / (radius + blur): for radius 20, dy 2 and blur 6 that
  // is 18/26 ≈ 0.69.
  gradient.setColorAt((radius - dy) / (radius + blur), color);
  gradient.setColorAt(1.0, QColor(0, 0, 0, 0));
  painter->setPen(Qt::NoPen);
  painter->setBrush(gradient);
  painter->drawEllipse(at, radius + blur, radius + blur);
}

// The reach is 1.5 × elevation, rounded up: elevation 4 gives 6.
int shadowReach(double elevation) { return static_cast<int>(std::ceil(1.5 * elevation)); }

void paintElevationShadow(QPainter* painter, const QRectF& rect, double radius, double elevation) {
  // Zero or negative elevation, or an empty rect, draws nothing.
  if (elevation <= 0 || rect.isEmpty()) return;
  // The size is rounded up to whole pixels, so a 99.2 px width uses the cached image for 100.
  const QSize size(static_cast<int>(std::ceil(rect.width())),
                   static_cast<int>(std::ceil(rect.height())));
  const int reach = shadowReach(elevation);
  painter->drawImage(rect.topLeft() - QPointF(reach, reach), shadowImage(size, radius, elevation));
}

}  // namespace korvi
