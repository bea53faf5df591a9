#include "services/png_encoder.h"

#include <QPainter>
#include <QThread>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace korvi {
namespace {

constexpr int kBandBytes = 1 << 21;  // raw bytes per band, roughly
constexpr uchar kFilterNone = 0;
constexpr uchar kFilterUp = 2;

int channelsOf(PngPixels pixels) { return pixels == PngPixels::asCaptured ? 4 : 3; }

// Rows [first, first + count) of `image` as a read-only image over its pixels.
QImage rowsOf(const QImage& image, int first, int count) {
  return QImage(image.constScanLine(first), image.width(), count,
                static_cast<qsizetype>(image.bytesPerLine()), image.format());
}

// Buffers a thread reuses from band to band: fresh pages cost a fault each.
struct BandBuffers {
  std::vector<uchar> buffers[4];
};
thread_local BandBuffers bandBuffers;

enum Slot { kPixelsSlot, kWhiteSlot, kFilteredSlot, kDeflatedSlot };

// The band's rows as the PNG stores them, before filtering: `image` keeps
// them when Qt converts them.
struct StoredRows {
  QImage image;
  const uchar* data = nullptr;
  qsizetype stride = 0;
  const uchar* row(int y) const { return data + y * stride; }
};

StoredRows converted(const QImage& rows, PngPixels pixels) {
  StoredRows stored;
  if (pixels == PngPixels::asCaptured) {
    stored.image = rows.convertToFormat(QImage::Format_RGBA8888);
  } else if (rows.format() == QImage::Format_ARGB32_Premultiplied) {
    // Over opaque white, a premultiplied channel c of alpha a becomes
    // c + (255 - a): what Qt's source-over blend gives, in one pass.
    const int width = rows.width(), height = rows.height();
    stored.stride = qsizetype(width) * 3;
    uchar* out = bandBuffer(kWhiteSlot, static_cast<std::size_t>(stored.stride) * height);
    stored.data = out;
    for (int y = 0; y < height; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(rows.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        const QRgb p = in[x];
        const int rest = 255 - qAlpha(p);
        *out++ = static_cast<uchar>(qRed(p) + rest);
        *out++ = static_cast<uchar>(qGreen(p) + rest);
        *out++ = static_cast<uchar>(qBlue(p) + rest);
      }
    }
    return stored;
  } else {
    QImage white(rows.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, rows);
    painter.end();
    stored.image = white.convertToFormat(QImage::Format_RGB888);
  }
  if (stored.image.isNull()) throw std::runtime_error("cannot allocate the image");
  stored.data = stored.image.constBits();
  stored.stride = stored.image.bytesPerLine();
  return stored;
}

void appendBigEndian(QByteArray& out, quint32 value) {
  uchar bytes[4];
  qToBigEndian(value, bytes);
  out.append(reinterpret_cast<const char*>(bytes), 4);
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
  appendBigEndian(out, static_cast<quint32>(data.size()));
  out.append(type, 4);
  out.append(data);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data.constData()), static_cast<z_size_t>(data.size()));
  appendBigEndian(out, static_cast<quint32>(crc));
}

// out = row − above, byte by byte, eight bytes at a time.
void subtractRow(uchar* out, const uchar* row, const uchar* above, qsizetype count) {
  constexpr quint64 high = 0x8080808080808080ull;
  qsizetype i = 0;
  for (; i + 8 <= count; i += 8) {
    quint64 a, b;
    std::memcpy(&a, row + i, 8);
    std::memcpy(&b, above + i, 8);
    // Each byte's top bit is set aside, so no borrow crosses into the next byte.
    const quint64 difference = ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
    std::memcpy(out + i, &difference, 8);
  }
  for (; i < count; ++i) out[i] = static_cast<uchar>(row[i] - above[i]);
}

struct Encoded {
  QByteArray chunk;  // a whole IDAT chunk with this band's part of the stream
  uLong adler = 1;
  qsizetype rawSize = 0;
};

struct Band {
  int first = 0;
  int rows = 0;
  bool last = false;
  std::vector<Encoded> outputs;  // one per output
};

// Filters and deflates one band of rows. Its first row is stored as it is, the
// others as the difference to the row above (the Up filter), so a band needs
// no row of another.
Encoded encodeRows(const QImage& rows, bool last, PngPixels pixels) {
  const StoredRows stored = converted(rows, pixels);
  const int channels = channelsOf(pixels);
  const qsizetype rowBytes = static_cast<qsizetype>(rows.width()) * channels;
  const int count = rows.height();

  const qsizetype filteredSize = count * (rowBytes + 1);
  uchar* const filtered = bandBuffer(kFilteredSlot, static_cast<std::size_t>(filteredSize));
  uchar* out = filtered;
  for (int y = 0; y < count; ++y) {
    const uchar* row = stored.row(y);
    if (y == 0) {
      *out++ = kFilterNone;
      std::memcpy(out, row, static_cast<std::size_t>(rowBytes));
      out += rowBytes;
      continue;
    }
    *out++ = kFilterUp;
    subtractRow(out, row, stored.row(y - 1), rowBytes);
    out += rowBytes;
  }
  Encoded encoded;
  encoded.rawSize = filteredSize;
  encoded.adler = adler32_z(1, filtered, static_cast<z_size_t>(filteredSize));

  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK)
    throw std::runtime_error("cannot start the PNG compressor");
  const std::size_t bound = deflateBound(&stream, static_cast<uLong>(filteredSize)) + 16;
  uchar* const deflated = bandBuffer(kDeflatedSlot, bound);
  stream.next_in = filtered;
  stream.avail_in = static_cast<uInt>(filteredSize);
  stream.next_out = deflated;
  stream.avail_out = static_cast<uInt>(bound);
  // Every band but the last ends on a byte boundary without closing the stream.
  const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
  const auto written = static_cast<qsizetype>(stream.total_out);
  deflateEnd(&stream);
  if (!done) throw std::runtime_error("the PNG compressor failed");
  appendChunk(encoded.chunk, "IDAT",
              QByteArray::fromRawData(reinterpret_cast<const char*>(deflated), written));
  return encoded;
}

QByteArray assemble(QSize size, PngPixels pixels, const std::vector<Band>& bands, std::size_t output) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  appendBigEndian(header, static_cast<quint32>(size.width()));
  appendBigEndian(header, static_cast<quint32>(size.height()));
  header.append(char(8));                                          // bits per channel
  header.append(char(pixels == PngPixels::asCaptured ? 6 : 2));  // RGBA or RGB
  header.append(3, char(0));  // deflate, adaptive filters, no interlace
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", QByteArray("\x78\x01", 2));  // zlib header: deflate, fastest
  uLong adler = 1;
  qsizetype total = 0;
  for (const Band& band : bands) total += band.outputs[output].chunk.size();
  png.reserve(png.size() + total + 64);
  for (const Band& band : bands) {
    const Encoded& encoded = band.outputs[output];
    png.append(encoded.chunk);
    adler = adler32_combine(adler, encoded.adler, static_cast<z_off_t>(encoded.rawSize));
  }
  QByteArray checksum;
  appendBigEndian(checksum, static_cast<quint32>(adler));
  appendChunk(png, "IDAT", checksum);
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace

uchar* bandBuffer(int slot, std::size_t bytes) {
  std::vector<uchar>& buffer = bandBuffers.buffers[static_cast<std::size_t>(slot)];
  if (buffer.size() < bytes) {
    buffer = {};
    buffer.resize(bytes);
  }
  return buffer.data();
}

void releaseBandBuffers() { bandBuffers = {}; }

void runBands(int count, const std::function<void(int)>& band) {
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::string error;
  const auto work = [&] {
    for (int i = next++; i < count && !failed; i = next++) {
      try {
        band(i);
      } catch (const std::exception& e) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!failed.exchange(true)) error = e.what();
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!failed.exchange(true)) error = "unknown error";
      }
    }
    releaseBandBuffers();
  };
  // One core is left to the UI thread; a thread that cannot be started leaves
  // its share to the others.
  const int threads = std::clamp(QThread::idealThreadCount() - 1, 1, std::max(1, count));
  {
    std::vector<std::jthread> helpers;
    for (int t = 1; t < threads; ++t) {
      try {
        helpers.emplace_back(work);
      } catch (...) {
        break;
      }
    }
    work();
  }  // the helpers join here
  if (failed) throw std::runtime_error(error);
}

int pngBandRows(int width) { return std::max(1, kBandBytes / std::max(1, width * 4)); }

std::vector<QByteArray> encodePngs(const PngSource& source, const std::vector<PngPixels>& outputs) {
  const int width = source.size.width();
  const int height = source.size.height();
  if (width <= 0 || height <= 0) throw std::runtime_error("the picture is empty");
  std::vector<int> starts = source.bands;
  if (starts.empty())
    for (int first = 0; first < height; first += pngBandRows(width)) starts.push_back(first);
  std::vector<Band> bands;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    Band band;
    band.first = starts[i];
    band.rows = (i + 1 < starts.size() ? starts[i + 1] : height) - band.first;
    band.last = i + 1 == starts.size();
    if (band.rows <= 0 || band.first < 0) throw std::runtime_error("the bands do not fit the picture");
    bands.push_back(std::move(band));
  }
  runBands(static_cast<int>(bands.size()), [&](int i) {
    Band& band = bands[static_cast<std::size_t>(i)];
    const QImage rows = source.rows(band.first, band.rows);
    if (rows.isNull() || rows.depth() != 32 || rows.width() != width || rows.height() != band.rows)
      throw std::runtime_error("cannot draw the picture");
    std::vector<Encoded> encoded;
    for (PngPixels pixels : outputs) encoded.push_back(encodeRows(rows, band.last, pixels));
    band.outputs = std::move(encoded);
  });
  std::vector<QByteArray> results;
  for (std::size_t o = 0; o < outputs.size(); ++o)
    results.push_back(assemble(source.size, outputs[o], bands, o));
  return results;
}

QByteArray encodePng(const QImage& image, PngPixels pixels) {
  if (image.isNull() || image.depth() != 32) return {};
  try {
    const PngSource source{image.size(), [&image](int first, int count) {
                             return rowsOf(image, first, count);
                           }};
    return encodePngs(source, {pixels}).front();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace korvi
