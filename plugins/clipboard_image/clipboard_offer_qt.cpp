/*
 * Puts the PNG bytes on the Qt clipboard as image/png. The clipboard takes ownership of the
 * QMimeData, so nothing is left to release.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include "clipboard_offer.h"

namespace korvi::clipboard_image {

std::optional<std::string> offerPng(const QByteArray& png) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return "no system clipboard";
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/png"), png);
  clipboard->setMimeData(data);
  return std::nullopt;
}

// Qt's clipboard keeps its data itself.
void releaseClipboard() {}

}  // namespace korvi::clipboard_image
