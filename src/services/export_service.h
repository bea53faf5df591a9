#pragma once

// Pictures of diagrams: one diagram to the system clipboard or a PNG file, all
// diagrams into one PDF of A4 pages.
//
// Pictures are taken from the diagram frames as they are drawn (found through
// the render registry), at a fixed number of device pixels per canvas unit,
// whatever the canvas zoom. A capture records the frame's painting at the
// click, on the UI thread, with the export flag raised while the frame is
// built and painted for it; the recording is turned into pixels and PNG bytes
// on other threads, so later edits never reach the picture and the window
// stays usable during a long export. Files are written off the UI
// thread too; a failed write is one debug line.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "korvi_codec.h"
#include "models/diagram_model.h"

class QGraphicsItem;
struct KorviModuleBinding;

namespace korvi {

// The message channel of the native clipboard-image plug-in; "writeImage" with
// {"fileName": absolute path of a PNG file} puts that image on the clipboard.
inline constexpr const char* kClipboardImageChannel = "korvi/clipboard_image";

// Sends one message on a named channel and hands on the reply's bytes, or none
// when nothing answered.
using ChannelSender = std::function<void(const std::string& channel, codec::Bytes message,
                                         std::function<void(std::optional<codec::Bytes>)> reply)>;

enum class ClipboardCopy {
  copied,         // the picture is on the system clipboard
  captureFailed,  // the diagram could not be captured
  failed,         // a later step failed (compositing, the plug-in)
};

// Page geometry of the PDF, in points.
struct PdfPage {
  static constexpr double kWidth = 595.275590551181;
  static constexpr double kHeight = 841.8897637795275;
  static constexpr double kMarginLeft = 20, kMarginTop = 36, kMarginRight = 20,
                          kMarginBottom = 20;
  // The rounded content size the placement works with.
  static constexpr double kContentWidth = 555.28;
  static constexpr double kContentHeight = 785.89;
  static constexpr double kMaxScale = 0.736445623342175;  // 555.28 / 754
  static constexpr int kMaxPages = 500;
};

// Where each diagram goes in the PDF: positions and sizes in points, measured
// from the top-left corner of the scaled layout.
struct PdfLayout {
  double scale = 0;
  int pageCount = 0;
  std::map<std::string, QRectF> boxes;  // by diagram id
};

class ExportService {
 public:
  static constexpr double kClipboardPixelRatio = 3;
  static constexpr double kPngPixelRatio = 3;
  static constexpr double kPdfPixelRatio = 2;

  // A stand-in for the PNG encoder of captures: with one set, the capture is
  // drawn whole and handed to it on a pool thread; empty bytes or a throw is a
  // failed capture. Returns the previous one; empty restores the default.
  using PngEncoder = std::function<QByteArray(const QImage&)>;
  static PngEncoder setCaptureEncoder(PngEncoder encoder);

  // The channel the clipboard copy uses; main hands in the engine's messenger.
  static void setChannelSender(ChannelSender sender);
  static void useEngine(const KorviModuleBinding& binding);

  // PNG bytes of the diagram's frame at `pixelRatio`, or none: without a message
  // when the frame is not drawn, with "Export capture error: " on a fault (a
  // picture too large to hold among them).
  static void captureAsPng(const std::string& diagramId, double pixelRatio,
                           std::function<void(std::optional<QByteArray>)> done);
  // The same picture over opaque white. Throws when the bytes are no image.
  static QByteArray compositeOnWhite(const QByteArray& png);
  static QByteArray compositeOnWhite(const QImage& image);
  // Puts a PNG on the system clipboard through the plug-in; `done` gets an
  // empty text on success, else the error.
  static void putOnClipboard(const QByteArray& png, std::function<void(QString error)> done);

  static void copyDiagramToClipboard(const DiagramPtr& diagram,
                                     std::function<void(ClipboardCopy)> done);
  static void exportDiagramAsPng(const DiagramPtr& diagram, std::function<void()> done = {});
  static void exportAllAsPdf(std::vector<DiagramPtr> diagrams, std::function<void()> done = {});

  // The parts of the work that need no frame, open for tests and benchmarks.
  // The frame body's subtree painted on transparent pixels, ceil(w·r) × ceil(h·r),
  // through the same recording a capture makes. Throws when there is no such picture.
  static QImage renderItem(QGraphicsItem* item, double pixelRatio);
  // The item's laid-out size in canvas units.
  static QSizeF itemSize(const QGraphicsItem* item);
  // Pages for a layout whose scaled height is `scaledHeight` points.
  static int pdfPageCount(double scaledHeight);
  // Scale, page count and boxes; none when the bounding box is empty. `sizes`
  // holds each diagram's width and height in canvas units.
  static std::optional<PdfLayout> layoutPdf(const std::vector<DiagramPtr>& diagrams,
                                            const std::map<std::string, QSizeF>& sizes);
  // The PDF document of the captures (missing ones are left out).
  static QByteArray buildPdf(const std::vector<DiagramPtr>& diagrams, const PdfLayout& layout,
                             const std::map<std::string, QByteArray>& captures);
};

}  // namespace korvi
