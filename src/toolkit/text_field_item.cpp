/*
 * Paints through Qt's text item with a copied option whose focus and selected flags are cleared,
 * leaving the caller's option untouched.
 */
#include "toolkit/text_field_item.h"

#include <QStyle>
#include <QStyleOptionGraphicsItem>

namespace korvi {

void TextFieldItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
  QStyleOptionGraphicsItem plain(*option);
  plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
  QGraphicsTextItem::paint(painter, &plain, widget);
}

}  // namespace korvi
