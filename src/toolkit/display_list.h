#pragma once

// A recorded painting: what a QPainter was asked to draw, kept as plain values
// (paths, rectangles, images, texts with their fonts and line geometry), so
// that it can be turned into pixels later and on any thread, whatever happens
// to the items that painted it meanwhile.
//
// Record by painting into a DisplayRecorder (a paint device); replay with
// DisplayList::paint into any raster painter, on any thread. The replay draws each primitive
// through the same QPainter calls in the same state, so it gives the pixels a
// direct painting gives. Texts drawn with drawTextLayout() are laid out again
// on the replaying thread from the recorded text, font and lines; other texts
// are drawn again from their runs. Pixmaps are kept as images.
//
// A recording is immutable and may be replayed on several threads at once.

#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

namespace korvi {

class DisplayList {
 public:
  struct Op;
  struct State;

  DisplayList();
  ~DisplayList();
  DisplayList(DisplayList&&) noexcept;
  DisplayList& operator=(DisplayList&&) noexcept;

  // Replays the primitives whose device area meets `area`, clipped to it unless
  // it holds the whole device. The painter starts in its default state, on a
  // device as large as the recorder was. Qt places the edges of lines and
  // rectangle fills by the bounds of the clip, so only a whole replay gives
  // exactly the pixels of a direct painting; a part differs by a level on
  // such edges.
  void paint(QPainter* painter, const QRect& area) const;
  // Replays the rows from `first` on, onto a device whose top row is `first`
  // and which clips nothing else. Cut where bandStarts() says, the bands give
  // exactly the pixels of a whole replay.
  void paintRows(QPainter* painter, int first) const;
  // Where to cut a picture of `height` rows into bands of about `rows` rows:
  // the first row of each band, 0 first. Qt's line rasteriser starts a slanted
  // stroke at the top of the device, so no cut goes through one; a band grows
  // until it ends below them.
  std::vector<int> bandStarts(int height, int rows) const;
  bool isEmpty() const;
  std::size_t size() const;

 private:
  friend class DisplayRecorder;
  std::vector<Op> ops_;
};

// The device to record into: as large as the picture, in device pixels.
class DisplayRecorder : public QPaintDevice {
 public:
  explicit DisplayRecorder(QSize size);
  ~DisplayRecorder() override;

  QPaintEngine* paintEngine() const override;
  int devType() const override;
  // The recording so far; the recorder starts afresh.
  DisplayList take();

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QSize size_;
  std::unique_ptr<QPaintEngine> engine_;
};

// Draws a laid-out text; into a recorder it is kept as its text, font, option
// and line geometry, so the replay lays it out the same way again.
void drawTextLayout(QPainter* painter, const QTextLayout& layout, QPointF position);

}  // namespace korvi
