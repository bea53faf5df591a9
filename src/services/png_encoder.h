#pragma once

// PNG encoding of large captures on several threads at once.
//
// The rows are cut into bands; each band is converted, filtered and deflated
// on its own and the bands' streams are joined into one zlib stream (sync
// flushes between them, the checksums combined), so the file is an ordinary
// PNG. A capture is mostly white: a run-length strategy at the fastest level
// costs little in size and much less in time.
//
// The pixels are those Qt's own writer would store: the premultiplied capture
// is turned back to straight alpha by Qt's conversion; the copy on white is
// the capture drawn over opaque white, stored without alpha.

#include <QByteArray>
#include <QImage>

#include <vector>

namespace korvi {

enum class PngPixels {
  asCaptured,  // RGBA, with the capture's transparency
  onWhite,     // RGB: the capture over opaque white
};

struct PngJob {
  const QImage* image = nullptr;  // any 32-bit format Qt paints into
  PngPixels pixels = PngPixels::asCaptured;
};

// Encodes every job at the same time; an empty result where a job failed.
std::vector<QByteArray> encodePngs(const std::vector<PngJob>& jobs);

inline QByteArray encodePng(const QImage& image, PngPixels pixels = PngPixels::asCaptured) {
  return encodePngs({{&image, pixels}}).front();
}

}  // namespace korvi
