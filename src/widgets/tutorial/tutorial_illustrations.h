#pragma once

// The small pictures of the tour's cards. They show the editor's own look and
// therefore draw fixed colours, the same in the light and the dark scheme;
// only the card around them follows the theme.

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

#include "toolkit/shadow.h"
#include "toolkit/text.h"

class QPainter;

namespace korvi {

// A light grey panel as wide as it is made, its content centred horizontally
// with 14 px of panel above and below.
class IllustrationFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPadding = 14;
  static constexpr double kRadius = 8;
  static constexpr QRgb kColor = 0xFFF0F0F0;

  explicit IllustrationFrame(QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_;
};

// A block box as on the canvas: 260 x 30, filled (white without a colour), a
// 1 px border, the text on one line 8 px from the left, centred vertically.
QWidget* elementBox(const QString& text, std::optional<QColor> color = std::nullopt,
                    QWidget* parent = nullptr);

// Step 2: two blocks with the insertion line between them and a dragged
// palette tile over them.
class TutorialDragIllustration : public QWidget {
  Q_OBJECT
 public:
  // Room beside the 260 px of boxes for the tile's overhang and shadow; the
  // picture is centred, so the margin lies on both sides.
  static constexpr int kSideMargin = 12;
  explicit TutorialDragIllustration(QWidget* parent = nullptr);
  // The dragged tile (with its shadow margin) and the insertion bar, for checks.
  QWidget* chip() const { return chip_; }
  QRect barRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* chip_;
};

// Step 3: a loop block above an instruction in the middle of an edit.
class TutorialEditIllustration : public QWidget {
  Q_OBJECT
 public:
  explicit TutorialEditIllustration(QWidget* parent = nullptr);
};

// Draws the alternative's header, its branches' labels and the split handle.
class AlternativePainter {
 public:
  static constexpr double kHeaderBottom = 42;
  static constexpr double kApexRatio = 0.58;
  static constexpr double kHandleRadius = 7;

  void paint(QPainter* painter, QSizeF size) const;
};

// Step 4: an alternative of 260 x 76.
class TutorialAlternativeIllustration : public QWidget {
  Q_OBJECT
 public:
  explicit TutorialAlternativeIllustration(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AlternativePainter painter_;
};

// Step 5: the block menu's three rows on a small raised panel.
class TutorialContextMenuIllustration : public QWidget {
  Q_OBJECT
 public:
  explicit TutorialContextMenuIllustration(QWidget* parent = nullptr);
  // The panel without its shadow margin.
  QRect panelRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Step 6: a diagram with its title bar beside its width handle.
class TutorialResizeIllustration : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSketchWidth = 230;
  static constexpr int kTitleBarHeight = 28;
  static constexpr int kBodyHeight = 30;
  static constexpr double kBorder = 1.5;
  static constexpr int kGap = 8;
  static constexpr int kHandleWidth = 16;
  static constexpr int kHandleHeight = 44;

  explicit TutorialResizeIllustration(QWidget* parent = nullptr);
  QRectF sketchRect() const;
  QRectF handleRect() const;
  // The style of the handle's "∥": a bundled family that has the sign.
  static TextStyle signStyle();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvi
