#include "services/png_encoder.h"

#include <QPainter>
#include <QThread>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace korvi {
namespace {

constexpr int kBandBytes = 1 << 21;  // raw bytes per band, roughly
constexpr uchar kFilterUp = 2;

int channelsOf(PngPixels pixels) { return pixels == PngPixels::asCaptured ? 4 : 3; }

// Rows [first, first + count) of `image` as a read-only image over its pixels.
QImage rowsOf(const QImage& image, int first, int count) {
  return QImage(image.constScanLine(first), image.width(), count,
                static_cast<qsizetype>(image.bytesPerLine()), image.format());
}

// The band's rows as the PNG stores them, before filtering.
QImage converted(const QImage& rows, PngPixels pixels) {
  if (pixels == PngPixels::asCaptured) return rows.convertToFormat(QImage::Format_RGBA8888);
  QImage white(rows.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  QPainter painter(&white);
  painter.drawImage(0, 0, rows);
  painter.end();
  return white.convertToFormat(QImage::Format_RGB888);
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

struct Band {
  int job = 0;
  int first = 0;
  int rows = 0;
  bool last = false;
  // Results.
  QByteArray chunk;  // a whole IDAT chunk with this band's part of the stream
  uLong adler = 1;
  qsizetype rawSize = 0;
  bool ok = false;
};

void encodeBand(const PngJob& job, Band& band) {
  const QImage& image = *job.image;
  const int channels = channelsOf(job.pixels);
  const qsizetype rowBytes = static_cast<qsizetype>(image.width()) * channels;
  // One row more above the band: the Up filter subtracts the row before.
  const int from = band.first > 0 ? band.first - 1 : 0;
  const QImage rows = converted(rowsOf(image, from, band.first + band.rows - from), job.pixels);
  const std::vector<uchar> zeros(band.first > 0 ? 0 : static_cast<std::size_t>(rowBytes), 0);

  QByteArray filtered(band.rows * (rowBytes + 1), Qt::Uninitialized);
  auto* out = reinterpret_cast<uchar*>(filtered.data());
  for (int r = 0; r < band.rows; ++r) {
    const int y = band.first + r - from;
    const uchar* row = rows.constScanLine(y);
    const uchar* above = y > 0 ? rows.constScanLine(y - 1) : zeros.data();
    *out++ = kFilterUp;
    for (qsizetype i = 0; i < rowBytes; ++i) *out++ = static_cast<uchar>(row[i] - above[i]);
  }
  band.rawSize = filtered.size();
  band.adler = adler32_z(1, reinterpret_cast<const Bytef*>(filtered.constData()),
                         static_cast<z_size_t>(filtered.size()));

  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK) return;
  QByteArray data(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(filtered.size())) + 16),
                  Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(filtered.data());
  stream.avail_in = static_cast<uInt>(filtered.size());
  stream.next_out = reinterpret_cast<Bytef*>(data.data());
  stream.avail_out = static_cast<uInt>(data.size());
  // Every band but the last ends on a byte boundary without closing the stream.
  const int result = deflate(&stream, band.last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = band.last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
  data.truncate(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  if (!done) return;
  filtered = QByteArray();
  appendChunk(band.chunk, "IDAT", data);
  band.ok = true;
}

QByteArray assemble(const PngJob& job, std::vector<Band>::const_iterator begin,
                    std::vector<Band>::const_iterator end) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  appendBigEndian(header, static_cast<quint32>(job.image->width()));
  appendBigEndian(header, static_cast<quint32>(job.image->height()));
  header.append(char(8));                                              // bits per channel
  header.append(char(job.pixels == PngPixels::asCaptured ? 6 : 2));  // RGBA or RGB
  header.append(3, char(0));  // deflate, adaptive filters, no interlace
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", QByteArray("\x78\x01", 2));  // zlib header: deflate, fastest
  uLong adler = 1;
  qsizetype total = 0;
  for (auto band = begin; band != end; ++band) total += band->chunk.size();
  png.reserve(png.size() + total + 64);
  for (auto band = begin; band != end; ++band) {
    if (!band->ok) return {};
    png.append(band->chunk);
    adler = adler32_combine(adler, band->adler, static_cast<z_off_t>(band->rawSize));
  }
  QByteArray checksum;
  appendBigEndian(checksum, static_cast<quint32>(adler));
  appendChunk(png, "IDAT", checksum);
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace

std::vector<QByteArray> encodePngs(const std::vector<PngJob>& jobs) {
  std::vector<Band> bands;
  std::vector<std::size_t> firstBand;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    firstBand.push_back(bands.size());
    const QImage* image = jobs[j].image;
    if (!image || image->isNull() || image->depth() != 32) continue;
    const int rowBytes = image->width() * channelsOf(jobs[j].pixels);
    const int rowsPerBand = std::max(1, kBandBytes / std::max(1, rowBytes));
    for (int first = 0; first < image->height(); first += rowsPerBand) {
      const int rows = std::min(rowsPerBand, image->height() - first);
      Band band;
      band.job = static_cast<int>(j);
      band.first = first;
      band.rows = rows;
      band.last = first + rows == image->height();
      bands.push_back(std::move(band));
    }
  }
  firstBand.push_back(bands.size());

  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < bands.size(); i = next++) encodeBand(jobs[bands[i].job], bands[i]);
  };
  // One core is left to the UI thread.
  const int threads = std::clamp(QThread::idealThreadCount() - 1, 1,
                                 static_cast<int>(std::max<std::size_t>(1, bands.size())));
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();

  std::vector<QByteArray> results;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const auto begin = bands.cbegin() + static_cast<std::ptrdiff_t>(firstBand[j]);
    const auto end = bands.cbegin() + static_cast<std::ptrdiff_t>(firstBand[j + 1]);
    results.push_back(begin == end ? QByteArray() : assemble(jobs[j], begin, end));
  }
  return results;
}

}  // namespace korvi
