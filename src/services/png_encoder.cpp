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
      if (y > 0 && std::memcmp(in, rows.constScanLine(y - 1), std::size_t(width) * 4) == 0) {
        std::memcpy(out, out - stored.stride, static_cast<std::size_t>(stored.stride));
        out += stored.stride;
        continue;
      }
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

// Deflate with the fixed codes of RFC 1951, for rows that are mostly runs: a
// run of a byte becomes matches one byte back, everything else literals. It
// scans a word at a time and needs no tree, so it is several times faster
// than zlib's run-length strategy on a capture; the Adler-32 checksum of the
// input comes with it, runs at a time.
class RunDeflater {
 public:
  explicit RunDeflater(uchar* out) : out_(out) {}

  // One block of fixed codes; a band but the last ends with an empty stored
  // block, as a sync flush does, so that the next band starts on a byte of
  // its own.
  void begin(bool last) {
    last_ = last;
    put(last ? 1 : 0, 1);
    put(1, 2);  // fixed codes
  }

  void write(const uchar* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
      if (started_) {
        const std::size_t run = runOf(data + i, size - i, previous_);
        if (run >= kMinMatch) {
          repeat(run);
          i += run;
          continue;
        }
      }
      literal(data[i++]);
    }
  }

  // `count` bytes of `value`.
  void writeRun(uchar value, std::size_t count) {
    if (count == 0) return;
    if (!started_ || previous_ != value) {
      literal(value);
      --count;
    }
    repeat(count);
  }

  void end() {
    put(0, 7);  // end of block
    if (!last_) put(0, 3);  // an empty stored block, not the last
    alignToByte();
    flushBits();
    if (!last_) {
      const uchar empty[] = {0x00, 0x00, 0xFF, 0xFF};
      std::memcpy(out_ + written_, empty, sizeof empty);
      written_ += sizeof empty;
    }
  }

  std::size_t written() const { return written_; }
  uLong adler() {
    reduce();
    return static_cast<uLong>((s2_ << 16) | s1_);
  }
  // The most bytes deflateBlock() writes for `size` input bytes.
  static std::size_t bound(std::size_t size) { return size + size / 8 + 64; }

 private:
  static constexpr std::size_t kMinMatch = 3;
  static constexpr std::size_t kMaxMatch = 258;
  static constexpr quint64 kAdlerBase = 65521;

  struct Code {
    quint32 bits = 0;  // as they go into the stream, first bit lowest
    int length = 0;
  };
  struct Codes {
    Code literal[256];
    Code match[kMaxMatch + 1];  // length code, extra bits and distance 1
  };

  static quint32 reversed(quint32 code, int length) {
    quint32 result = 0;
    for (int i = 0; i < length; ++i) result |= ((code >> i) & 1u) << (length - 1 - i);
    return result;
  }

  static const Codes& codes() {
    static const Codes table = [] {
      Codes c;
      for (int v = 0; v < 256; ++v)
        c.literal[v] = v < 144 ? Code{reversed(0x30u + v, 8), 8} : Code{reversed(0x190u + (v - 144), 9), 9};
      static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
      static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
      for (int length = 3; length <= 258; ++length) {
        int k = 28;
        while (base[k] > length) --k;
        const int symbol = 257 + k;
        // Symbols 257 to 279 have 7-bit codes from 0, 280 to 287 8-bit codes from 0xC0.
        const Code code = symbol < 280 ? Code{reversed(quint32(symbol - 256), 7), 7}
                                       : Code{reversed(0xC0u + quint32(symbol - 280), 8), 8};
        Code match = code;
        match.bits |= quint32(length - base[k]) << match.length;
        match.length += extra[k];
        match.length += 5;  // distance code 0 (one byte back): five zero bits
        c.match[length] = match;
      }
      return c;
    }();
    return table;
  }

  // How many bytes from `data` equal `value`, eight at a time.
  static std::size_t runOf(const uchar* data, std::size_t size, uchar value) {
    const quint64 pattern = 0x0101010101010101ull * value;
    std::size_t n = 0;
    for (; n + 8 <= size; n += 8) {
      quint64 word;
      std::memcpy(&word, data + n, 8);
      if (const quint64 differ = word ^ pattern) {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
          return n + static_cast<std::size_t>(__builtin_ctzll(differ) / 8);
        else
          return n + static_cast<std::size_t>(__builtin_clzll(differ) / 8);
      }
    }
    while (n < size && data[n] == value) ++n;
    return n;
  }

  void literal(uchar value) {
    const Code& code = codes().literal[value];
    put(code.bits, code.length);
    addByte(value);
    previous_ = value;
    started_ = true;
  }

  // `count` more bytes of the previous one: matches one byte back, the last
  // one or two as literals.
  void repeat(std::size_t count) {
    std::size_t matched = 0;
    while (count - matched >= kMinMatch) {
      const std::size_t length = std::min(count - matched, kMaxMatch);
      const Code& code = codes().match[length];
      put(code.bits, code.length);
      matched += length;
    }
    addRun(previous_, matched);
    for (; matched < count; ++matched) literal(previous_);
  }

  void put(quint32 bits, int length) {
    bits_ |= quint64(bits) << count_;
    count_ += length;
    if (count_ >= 32) {
      const quint32 low = qToLittleEndian(static_cast<quint32>(bits_));
      std::memcpy(out_ + written_, &low, 4);
      written_ += 4;
      bits_ >>= 32;
      count_ -= 32;
    }
  }
  void alignToByte() { count_ = (count_ + 7) & ~7; }
  void flushBits() {
    while (count_ > 0) {
      out_[written_++] = static_cast<uchar>(bits_);
      bits_ >>= 8;
      count_ -= 8;
    }
    bits_ = 0;
    count_ = 0;
  }

  // Adler-32 as sums that are reduced now and then: a byte adds to both, a
  // run of n bytes of v adds n·v to the first and n·s1 + v·n(n+1)/2 to the second.
  void addByte(uchar value) {
    s1_ += value;
    s2_ += s1_;
    if (++pending_ == 4096) reduce();
  }
  void addRun(uchar value, std::size_t n) {
    reduce();
    const quint64 count = n % kAdlerBase;
    s2_ = (s2_ + count * s1_ + value * ((quint64(n) * (n + 1) / 2) % kAdlerBase)) % kAdlerBase;
    s1_ = (s1_ + count * value) % kAdlerBase;
  }
  void reduce() {
    s1_ %= kAdlerBase;
    s2_ %= kAdlerBase;
    pending_ = 0;
  }

  uchar* out_;
  bool last_ = false;
  bool started_ = false;  // a byte was written, so matches may refer to it
  uchar previous_ = 0;
  std::size_t written_ = 0;
  quint64 bits_ = 0;
  int count_ = 0;
  quint64 s1_ = 1, s2_ = 0;
  int pending_ = 0;
};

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

  const std::size_t size = static_cast<std::size_t>(rowBytes);
  uchar* const filtered = bandBuffer(kFilteredSlot, size);
  uchar* const deflated =
      bandBuffer(kDeflatedSlot, RunDeflater::bound(std::size_t(count) * (size + 1)));
  RunDeflater deflater(deflated);
  deflater.begin(last);
  for (int y = 0; y < count; ++y) {
    const uchar* row = stored.row(y);
    if (y == 0) {
      deflater.write(&kFilterNone, 1);
      deflater.write(row, size);
      continue;
    }
    deflater.write(&kFilterUp, 1);
    const uchar* above = stored.row(y - 1);
    // Most rows of a capture repeat the one above: all zeros, filtered.
    if (std::memcmp(row, above, size) == 0) {
      deflater.writeRun(0, size);
      continue;
    }
    subtractRow(filtered, row, above, rowBytes);
    deflater.write(filtered, size);
  }
  deflater.end();
  Encoded encoded;
  encoded.rawSize = count * (rowBytes + 1);
  encoded.adler = deflater.adler();
  const auto written = static_cast<qsizetype>(deflater.written());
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
