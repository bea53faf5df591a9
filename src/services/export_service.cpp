#include "services/export_service.h"

#include "toolkit/build_phase.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "korvi_module.h"
#include "services/diagram_render_registry.h"
#include "services/export_flag.h"
#include "services/json_service.h"
#include "services/layout_service.h"
#include "services/png_encoder.h"
#include "toolkit/after_frame.h"
#include "toolkit/layout_item.h"
#include "toolkit/scene_view.h"
#include "utils/filename_sanitizer.h"

namespace korvi {
namespace {

// A frame that is never painted again would leave the capture waiting for
// ever, with the flag raised; after this long it counts as a failed capture.
constexpr int kFrameTimeoutMs = 3000;

ChannelSender& channelSender() {
  static ChannelSender sender;
  return sender;
}

QString quoted(const std::string& title) {
  return QStringLiteral("\"%1\"").arg(QString::fromStdString(title));
}

// The frame is drawn when it sits in a scene that a visible view shows.
bool isDrawn(const QGraphicsItem* item) {
  return item && item->isVisible() && shownView(item);
}

bool paintsBehindParent(const QGraphicsItem* child) {
  return child->zValue() < 0 || (child->flags() & QGraphicsItem::ItemStacksBehindParent);
}

// Paints an item and its visible descendants into an image in stacking order,
// each through its transform relative to the root, clipped where an ancestor
// clips its children: the same painter calls in the same order as a recursive
// walk, but resumable, so that a large frame is painted over several turns of
// the event loop. Between turns it checks that every item it still has to
// visit is in the root's tree, and throws when one went away.
class SubtreePainter {
 public:
  SubtreePainter(QGraphicsItem* root, double pixelRatio)
      : root_(root), base_(QTransform::fromScale(pixelRatio, pixelRatio)),
        rootOpacity_(root->effectiveOpacity()) {
    BuildPhase::flush(root->scene());
    const QSizeF size = ExportService::itemSize(root);
    const int width = static_cast<int>(std::ceil(size.width() * pixelRatio));
    const int height = static_cast<int>(std::ceil(size.height() * pixelRatio));
    if (width <= 0 || height <= 0) throw std::runtime_error("the frame has no size");
    // Zeroed memory is transparent already, and the system hands it out
    // without touching every page first.
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    void* pixels = std::calloc(static_cast<std::size_t>(height), static_cast<std::size_t>(bytesPerLine));
    if (!pixels) throw std::runtime_error("cannot allocate the image");
    image_ = QImage(static_cast<uchar*>(pixels), width, height, bytesPerLine,
                    QImage::Format_ARGB32_Premultiplied, [](void* data) { std::free(data); }, pixels);
    if (image_.isNull()) {
      std::free(pixels);
      throw std::runtime_error("cannot allocate the image");
    }
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                             QPainter::SmoothPixmapTransform);
    enter(root);
  }

  // Paints until `items` items are painted or `budgetNs` has passed; true
  // when the picture is finished.
  bool paint(int items, qint64 budgetNs) {
    if (resumed_) checkTree();
    resumed_ = true;
    QElapsedTimer clock;
    clock.start();
    int painted = 0;
    while (!stack_.empty()) {
      Visit& visit = stack_.back();
      switch (visit.phase) {
        case Phase::behind:
        case Phase::front: {
          const bool behind = visit.phase == Phase::behind;
          QGraphicsItem* child = nullptr;
          while (visit.next < visit.children.size() && !child) {
            QGraphicsItem* candidate = visit.children[visit.next++];
            if (paintsBehindParent(candidate) == behind) child = candidate;
          }
          if (child) {
            enter(child);  // `visit` may move
          } else {
            visit.next = 0;
            visit.phase = behind ? Phase::self : Phase::done;
          }
          break;
        }
        case Phase::self: {
          visit.phase = Phase::front;
          QGraphicsItem* item = visit.item;
          if (item->flags() & QGraphicsItem::ItemHasNoContents) break;
          painter_->save();
          painter_->setTransform(visit.toImage);
          painter_->setOpacity(rootOpacity_ > 0 ? item->effectiveOpacity() / rootOpacity_ : 1.0);
          QStyleOptionGraphicsItem option;
          option.state = QStyle::State_None;
          option.exposedRect = item->boundingRect();
          item->paint(painter_.get(), &option, nullptr);
          painter_->restore();
          if (++painted >= items || clock.nsecsElapsed() >= budgetNs) return false;
          break;
        }
        case Phase::done:
          painter_->restore();
          stack_.pop_back();
          break;
      }
    }
    painter_->end();
    return true;
  }

  QImage take() { return std::exchange(image_, QImage()); }

 private:
  enum class Phase { behind, self, front, done };
  struct Visit {
    QGraphicsItem* item;
    QList<QGraphicsItem*> children;  // in stacking order
    QTransform toImage;
    Phase phase = Phase::behind;
    qsizetype next = 0;
  };

  void enter(QGraphicsItem* item) {
    if (!item->isVisible()) return;
    Visit visit{item, item->childItems(),
                (item == root_ ? QTransform() : item->itemTransform(root_)) * base_};
    painter_->save();
    if (item->flags() & QGraphicsItem::ItemClipsChildrenToShape) {
      painter_->setTransform(visit.toImage);
      painter_->setClipPath(item->shape(), Qt::IntersectClip);
    }
    stack_.push_back(std::move(visit));
  }

  void checkTree() const {
    QSet<const QGraphicsItem*> live;
    std::vector<const QGraphicsItem*> open{root_};
    while (!open.empty()) {
      const QGraphicsItem* item = open.back();
      open.pop_back();
      live.insert(item);
      for (const QGraphicsItem* child : item->childItems()) open.push_back(child);
    }
    for (const Visit& visit : stack_) {
      for (qsizetype i = 0; i < visit.children.size(); ++i)
        if (!live.contains(visit.children[i])) throw std::runtime_error("the frame changed");
    }
  }

  QGraphicsItem* root_;
  QTransform base_;
  double rootOpacity_;
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  std::vector<Visit> stack_;
  bool resumed_ = false;
};

// A capture paints this many items, or for this long, before the event loop
// runs again, so that a tall diagram does not freeze the window.
constexpr int kItemsPerStep = 100;
constexpr qint64 kStepNs = 15'000'000;

// Qt refuses to decode images above 128 MB by default, and a tall diagram at
// two pixels per unit is larger than that (999 blocks: some 200 MB); the PDF
// export decodes its captures, so the limit is raised for the process once.
void allowLargeImages() {
  static const bool raised = [] {
    constexpr int kLimitMiB = 2048;
    if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < kLimitMiB)
      QImageReader::setAllocationLimit(kLimitMiB);
    return true;
  }();
  (void)raised;
}

QImage decodePng(const QByteArray& png) {
  allowLargeImages();
  QImage image;
  if (!image.loadFromData(png, "PNG")) throw std::runtime_error("not a PNG image");
  return image;
}

// Runs `work` on a pool thread and hands its result, or none and the error when
// it threw, to `done` on the UI thread. Encoding and compositing touch no views,
// so the window stays usable while a large picture is encoded.
template <class Result>
void offUiThread(std::function<Result()> work,
                 std::function<void(std::optional<Result>, const QString& error)> done) {
  QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)] {
    std::optional<Result> result;
    QString error;
    try {
      result = work();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = QStringLiteral("unknown error");
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done, result, error]() mutable { done(std::move(result), error); },
        Qt::QueuedConnection);
  });
}

QByteArray encodeCapture(const QImage& image) { return encodePng(image, PngPixels::asCaptured); }

ExportService::PngEncoder& captureEncoder() {
  static ExportService::PngEncoder encoder = encodeCapture;
  return encoder;
}

// Writes the file; a failure ends the export without a message.
// Writes the file on a pool thread, then calls `done` on the UI thread; a
// failure ends the export without a message.
void writeQuietly(const QString& path, const QByteArray& bytes, std::function<void()> done) {
  offUiThread<bool>(
      [path, bytes] {
        writeWholeFile(path, bytes);
        return true;
      },
      [done = std::move(done)](std::optional<bool>, const QString&) { done(); });
}

// Captures the diagrams one after another; `done` gets the captures by id.
void captureInTurn(std::shared_ptr<std::vector<DiagramPtr>> diagrams, std::size_t next,
                   std::shared_ptr<std::map<std::string, QByteArray>> captures,
                   std::function<void()> done) {
  if (next >= diagrams->size()) {
    done();
    return;
  }
  const DiagramPtr diagram = (*diagrams)[next];
  ExportService::captureAsPng(
      diagram->id(), ExportService::kPdfPixelRatio,
      [diagrams, next, captures, diagram, done = std::move(done)](std::optional<QByteArray> png) {
        if (png)
          (*captures)[diagram->id()] = std::move(*png);
        else
          qDebug().noquote() << QStringLiteral("PDF export: skipping %1 (capture failed)")
                                    .arg(quoted(diagram->title()));
        captureInTurn(diagrams, next + 1, captures, done);
      });
}

QStringList titlesOf(const std::vector<DiagramPtr>& diagrams) {
  QStringList titles;
  titles.reserve(static_cast<qsizetype>(diagrams.size()));
  for (const auto& diagram : diagrams) titles << QString::fromStdString(diagram->title());
  return titles;
}

}  // namespace

ExportService::PngEncoder ExportService::setCaptureEncoder(PngEncoder encoder) {
  return std::exchange(captureEncoder(), encoder ? std::move(encoder) : PngEncoder(encodeCapture));
}

void ExportService::setChannelSender(ChannelSender sender) {
  channelSender() = std::move(sender);
}

void ExportService::useEngine(const KorviModuleBinding& binding) {
  KorviModuleMessengerRef messenger = binding.messenger;
  auto send = binding.messenger_send;
  if (!messenger || !send) {
    setChannelSender({});
    return;
  }
  setChannelSender([messenger, send](const std::string& channel, codec::Bytes message,
                                     std::function<void(std::optional<codec::Bytes>)> reply) {
    using Reply = std::function<void(std::optional<codec::Bytes>)>;
    auto* pending = new Reply(std::move(reply));
    const auto onReply = [](const uint8_t* data, size_t size, void* userData) {
      std::unique_ptr<Reply> answer(static_cast<Reply*>(userData));
      if (!data || size == 0)
        (*answer)(std::nullopt);
      else
        (*answer)(codec::Bytes(data, data + size));
    };
    // The engine calls onReply exactly once, also when no handler listens (then
    // send returns false): `pending` is freed there and only there.
    send(messenger, channel.c_str(), message.data(), message.size(), onReply, pending);
  });
}

QSizeF ExportService::itemSize(const QGraphicsItem* item) {
  if (const auto* box = dynamic_cast<const LayoutItem*>(item)) return box->size();
  return item->boundingRect().size();
}

QImage ExportService::renderItem(QGraphicsItem* item, double pixelRatio) {
  SubtreePainter painter(item, pixelRatio);
  painter.paint(std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max());
  return painter.take();
}

void ExportService::captureAsPng(const std::string& diagramId, double pixelRatio,
                                 std::function<void(std::optional<QByteArray>)> done) {
  captureFrame(diagramId, pixelRatio, [done = std::move(done)](std::optional<QImage> image) {
    if (!image) {
      done(std::nullopt);
      return;
    }
    offUiThread<QByteArray>(
        [image = std::move(*image), encode = captureEncoder()] {
          QByteArray png = encode(image);
          if (png.isEmpty()) throw std::runtime_error("the encoder gave nothing");
          return png;
        },
        [done](std::optional<QByteArray> png, const QString& error) {
          if (!png) qDebug().noquote() << "Export capture error:" << error;
          done(std::move(png));
        });
  });
}

void ExportService::captureFrame(const std::string& diagramId, double pixelRatio,
                                 std::function<void(std::optional<QImage>)> done) {
  const CaptureKeyPtr key = DiagramRenderRegistry::instance().get(diagramId);
  // A diagram off screen has its frame built for the capture, kept until it ends.
  CaptureKey::Hold hold = key ? key->hold() : nullptr;
  if (!key || !isDrawn(key->item())) {
    done(std::nullopt);
    return;
  }
  struct Pending {
    std::function<void(std::optional<QImage>)> done;
    bool started = false;  // the frame was drawn; painting goes on in steps
    bool finished = false;
    std::unique_ptr<SubtreePainter> painter;
    QGraphicsItem* item = nullptr;
    CaptureKey::Hold hold;
  };
  auto capture = std::make_shared<Pending>();
  capture->done = std::move(done);
  capture->hold = std::move(hold);
  const auto fail = [capture](const QString& error) {
    if (std::exchange(capture->finished, true)) return;
    capture->painter.reset();
    capture->hold.reset();
    exportingNotifier().lower();
    qDebug().noquote() << "Export capture error:" << error;
    capture->done(std::nullopt);
  };
  // One step of painting; the next one is queued behind the events that came
  // in meanwhile.
  auto step = std::make_shared<std::function<void()>>();
  *step = [capture, key, pixelRatio, fail, weakStep = std::weak_ptr<std::function<void()>>(step)] {
    if (capture->finished) return;
    try {
      QGraphicsItem* item = key->item();
      if (!item || (capture->item && item != capture->item))
        throw std::runtime_error("the diagram's frame went away");
      if (!capture->painter) {
        capture->item = item;
        capture->painter = std::make_unique<SubtreePainter>(item, pixelRatio);
      }
      if (!capture->painter->paint(kItemsPerStep, kStepNs)) {
        if (auto next = weakStep.lock()) QTimer::singleShot(0, [next] { (*next)(); });
        return;
      }
      QImage image = capture->painter->take();
      capture->painter.reset();
      capture->hold.reset();
      capture->finished = true;
      exportingNotifier().lower();
      capture->done(std::move(image));
    } catch (const std::exception& error) {
      fail(QString::fromUtf8(error.what()));
    }
  };

  exportingNotifier().raise();
  AfterFrame::schedule(key->item(), [capture, step] {
    if (capture->finished) return;
    capture->started = true;
    (*step)();
  });
  QTimer::singleShot(kFrameTimeoutMs, [capture, fail] {
    if (!capture->started) fail(QStringLiteral("no frame was drawn"));
  });
}

QByteArray ExportService::compositeOnWhite(const QByteArray& png) {
  return compositeOnWhite(decodePng(png));
}

QByteArray ExportService::compositeOnWhite(const QImage& image) {
  QByteArray bytes = encodePng(image, PngPixels::onWhite);
  if (bytes.isEmpty()) throw std::runtime_error("cannot encode the image");
  return bytes;
}

void ExportService::putOnClipboard(const QByteArray& png, std::function<void(QString)> done) {
  const ChannelSender& send = channelSender();
  if (!send) {
    done(QStringLiteral("no clipboard plug-in"));
    return;
  }
  auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() +
                                               QStringLiteral("/korvi_clipboard_XXXXXX.png"));
  if (!file->open() || file->write(png) != png.size() || !file->flush()) {
    done(QStringLiteral("cannot write the temporary image: ") + file->errorString());
    return;
  }
  file->close();
  const std::string path = QFileInfo(file->fileName()).absoluteFilePath().toStdString();
  const codec::Bytes message = codec::encodeMethodCall(
      {"writeImage", codec::Value(codec::Map{{"fileName", codec::Value(path)}})});
  // The file stays until the plug-in has answered, then goes with `file`.
  send(kClipboardImageChannel, message,
       [file, done = std::move(done)](std::optional<codec::Bytes> bytes) mutable {
         QString error;
         if (!bytes) {
           error = QStringLiteral("the clipboard plug-in did not answer");
         } else {
           const auto reply = codec::decodeReply(bytes->data(), bytes->size());
           if (!reply)
             error = QStringLiteral("malformed reply from the clipboard plug-in");
           else if (reply->isError())
             error = QString::fromStdString(reply->error->code + ": " + reply->error->message);
         }
         file.reset();
         done(error);
       });
}

void ExportService::copyDiagramToClipboard(const DiagramPtr& diagram,
                                           std::function<void(ClipboardCopy)> done) {
  captureFrame(diagram->id(), kClipboardPixelRatio,
               [done = std::move(done)](std::optional<QImage> image) {
                 if (!image) {
                   done(ClipboardCopy::captureFailed);
                   return;
                 }
                 offUiThread<QByteArray>(
                     [image = std::move(*image)] { return compositeOnWhite(image); },
                     [done](std::optional<QByteArray> white, const QString&) {
                       if (!white) {
                         done(ClipboardCopy::failed);
                         return;
                       }
                       putOnClipboard(*white, [done](const QString& error) {
                         done(error.isEmpty() ? ClipboardCopy::copied : ClipboardCopy::failed);
                       });
                     });
               });
}

void ExportService::exportDiagramAsPng(const DiagramPtr& diagram, std::function<void()> done) {
  auto finish = std::make_shared<std::function<void()>>([done = std::move(done)] {
    if (done) done();
  });
  captureFrame(diagram->id(), kPngPixelRatio, [diagram, finish](std::optional<QImage> image) {
    const auto failed = [diagram, finish] {
      qDebug().noquote() << "PNG export: failed to capture diagram" << quoted(diagram->title());
      (*finish)();
    };
    if (!image) {
      failed();
      return;
    }
    const QString name = sanitizeFileName(QString::fromStdString(diagram->title())) +
                         QStringLiteral(".png");
    // The file and the copy on white are encoded at the same time; the image
    // goes as soon as both exist.
    using Encoded = std::vector<QByteArray>;
    offUiThread<Encoded>(
        [image = std::move(*image)] {
          return encodePngs({{&image, PngPixels::asCaptured}, {&image, PngPixels::onWhite}});
        },
        [name, finish, failed](std::optional<Encoded> encoded, const QString& error) {
          if (!encoded || encoded->at(0).isEmpty()) {
            qDebug().noquote() << "Export capture error:"
                               << (encoded ? QStringLiteral("the encoder gave nothing") : error);
            failed();
            return;
          }
          if (encoded->at(1).isEmpty()) {
            (*finish)();
            return;
          }
          const QByteArray png = std::move(encoded->at(0));
          // Every PNG export also puts the picture on the clipboard, before the dialog.
          putOnClipboard(encoded->at(1), [png, name, finish](const QString& error) {
            if (!error.isEmpty()) {
              (*finish)();
              return;
            }
            fileDialogs().saveFile(QStringLiteral("PNG exportieren"), name,
                                   QStringLiteral("png"),
                                   [png, finish](std::optional<QString> path) {
                                     if (path)
                                       writeQuietly(*path, png, [finish] { (*finish)(); });
                                     else
                                       (*finish)();
                                   });
          });
        });
  });
}

int ExportService::pdfPageCount(double scaledHeight) {
  const double pages = std::ceil(scaledHeight / PdfPage::kContentHeight);
  if (!(pages >= 1)) return 1;
  return pages >= PdfPage::kMaxPages ? PdfPage::kMaxPages : static_cast<int>(pages);
}

std::optional<PdfLayout> ExportService::layoutPdf(const std::vector<DiagramPtr>& diagrams,
                                                  const std::map<std::string, QSizeF>& sizes) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
  for (const auto& diagram : diagrams) {
    const QSizeF size = sizes.at(diagram->id());
    minX = std::min(minX, diagram->position().x);
    minY = std::min(minY, diagram->position().y);
    maxX = std::max(maxX, diagram->position().x + size.width());
    maxY = std::max(maxY, diagram->position().y + size.height());
  }
  const double width = maxX - minX;
  const double height = maxY - minY;
  if (!(width > 0) || !(height > 0)) return std::nullopt;

  PdfLayout layout;
  layout.scale = std::min(PdfPage::kContentWidth / width, PdfPage::kMaxScale);
  layout.pageCount = pdfPageCount(height * layout.scale);
  for (const auto& diagram : diagrams) {
    const QSizeF size = sizes.at(diagram->id());
    layout.boxes[diagram->id()] =
        QRectF((diagram->position().x - minX) * layout.scale,
               (diagram->position().y - minY) * layout.scale, size.width() * layout.scale,
               size.height() * layout.scale);
  }
  return layout;
}

QByteArray ExportService::buildPdf(const std::vector<DiagramPtr>& diagrams,
                                   const PdfLayout& layout,
                                   const std::map<std::string, QByteArray>& captures) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one painter unit per point
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(PdfPage::kWidth, PdfPage::kHeight), QPageSize::Point, QString(),
                  QPageSize::ExactMatch),
        QPageLayout::Portrait,
        QMarginsF(PdfPage::kMarginLeft, PdfPage::kMarginTop, PdfPage::kMarginRight,
                  PdfPage::kMarginBottom),
        QPageLayout::Point));
    const QRectF content(0, 0, PdfPage::kWidth - PdfPage::kMarginLeft - PdfPage::kMarginRight,
                         PdfPage::kHeight - PdfPage::kMarginTop - PdfPage::kMarginBottom);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each capture is decoded once, on the first page that shows it, and the
    // same image is drawn on every later page (the writer then embeds it
    // once); it goes after the last page that shows it.
    std::map<std::string, QImage> decoded;
    for (int page = 0; page < layout.pageCount; ++page) {
      if (page > 0) writer.newPage();
      const double top = page * PdfPage::kContentHeight;
      const double bottom = top + PdfPage::kContentHeight;
      painter.setClipRect(content);
      for (const auto& diagram : diagrams) {
        const auto capture = captures.find(diagram->id());
        if (capture == captures.end()) continue;
        const QRectF box = layout.boxes.at(diagram->id());
        if (box.bottom() <= top || box.top() >= bottom) continue;
        QImage& image = decoded[diagram->id()];
        if (image.isNull()) image = decodePng(capture->second);
        QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(box.left(), box.top() - top), fitted), image);
      }
      for (auto it = decoded.begin(); it != decoded.end();) {
        if (layout.boxes.at(it->first).bottom() <= bottom)
          it = decoded.erase(it);
        else
          ++it;
      }
    }
    painter.end();
  }
  return bytes;
}

void ExportService::exportAllAsPdf(std::vector<DiagramPtr> diagrams, std::function<void()> done) {
  auto finish = [done = std::move(done)] {
    if (done) done();
  };
  if (diagrams.empty()) {
    finish();
    return;
  }
  std::map<std::string, QSizeF> sizes;
  const auto& keys = DiagramRenderRegistry::instance().repaintKeys();
  for (const auto& diagram : diagrams) {
    const auto key = keys.find(diagram->id());
    const QGraphicsItem* item = key == keys.end() ? nullptr : key->second->item();
    const QSizeF laidOut = item ? itemSize(item) : QSizeF();
    sizes[diagram->id()] = laidOut.width() > 0
                               ? laidOut
                               : QSizeF(diagram->width(), LayoutService::estimateHeight(*diagram));
  }
  std::optional<PdfLayout> layout = layoutPdf(diagrams, sizes);
  if (!layout) {
    finish();
    return;
  }
  auto list = std::make_shared<std::vector<DiagramPtr>>(std::move(diagrams));
  auto captures = std::make_shared<std::map<std::string, QByteArray>>();
  captureInTurn(list, 0, captures, [list, captures, layout = std::move(*layout), finish] {
    // The document is built on a pool thread; only the document comes back.
    offUiThread<QByteArray>(
        [list, captures, layout] {
          QByteArray pdf = buildPdf(*list, layout, *captures);
          captures->clear();
          return pdf;
        },
        [list, finish](std::optional<QByteArray> pdf, const QString&) {
          if (!pdf) {
            finish();
            return;
          }
          const QString name =
              joinDiagramTitlesForFilename(titlesOf(*list)) + QStringLiteral(".pdf");
          fileDialogs().saveFile(QStringLiteral("PDF exportieren"), name, QStringLiteral("pdf"),
                                 [pdf = std::move(*pdf), finish](std::optional<QString> path) {
                                   if (path)
                                     writeQuietly(*path, pdf, finish);
                                   else
                                     finish();
                                 });
        });
  });
}

}  // namespace korvi
