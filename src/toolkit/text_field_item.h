#pragma once

// A text item for editable fields in the scene. Qt's text item draws a dashed
// frame around itself while it has the focus or is selected; a field here has
// no decoration of its own, so it paints only its text, caret and selection.

#include <QGraphicsTextItem>

namespace korvi {

class TextFieldItem : public QGraphicsTextItem {
 public:
  using QGraphicsTextItem::QGraphicsTextItem;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

}  // namespace korvi
