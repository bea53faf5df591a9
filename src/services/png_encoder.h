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
#include <QSize>

#include <functional>
#include <vector>

namespace korvi {

enum class PngPixels {
  asCaptured,  // RGBA, with the capture's transparency
  onWhite,     // RGB: the capture over opaque white
};

// Rows of a picture, asked for band by band and possibly on several threads at
// once: rows [first, first + count) as a 32-bit image Qt paints into. The
// bands start at `bands` (0 first) when it is given, else every few rows.
struct PngSource {
  QSize size;
  std::function<QImage(int first, int count)> rows;
  std::vector<int> bands = {};
};

// Rows per band for a picture `width` pixels wide: some 2 MiB of pixels.
int pngBandRows(int width);

// Encodes the picture once for each of `outputs`, its bands on several threads
// (one core is left to the UI thread). Throws std::runtime_error with the
// reason when a band fails; no thread outlives the call.
std::vector<QByteArray> encodePngs(const PngSource& source, const std::vector<PngPixels>& outputs);

// The whole image, for one output; empty when it cannot be encoded.
QByteArray encodePng(const QImage& image, PngPixels pixels = PngPixels::asCaptured);

// A buffer of at least `bytes` that the calling thread keeps for the next band
// (its pages are faulted in once, not for every band); `slot` 0 is free for
// the caller's pixels. runBands gives a thread's buffers back when it is done.
uchar* bandBuffer(int slot, std::size_t bytes);
void releaseBandBuffers();

// Runs `band(i)` for i in [0, count) on several threads, the calling one too,
// and returns when all are done. The first failure (its text) is rethrown as a
// std::runtime_error once every thread has stopped; bands not yet started are
// then skipped.
void runBands(int count, const std::function<void(int)>& band);

}  // namespace korvi
