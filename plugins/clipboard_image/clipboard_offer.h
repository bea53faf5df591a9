// The system clipboard side of the plug-in, one implementation per platform.
#ifndef KORVI_CLIPBOARD_OFFER_H_
#define KORVI_CLIPBOARD_OFFER_H_

#include <QByteArray>

#include <optional>
#include <string>

namespace korvi::clipboard_image {

// Puts a readable PNG on the system clipboard. The reason when it could not.
std::optional<std::string> offerPng(const QByteArray& png);

// The engine goes: what the clipboard still needs of the process is handed over now.
void releaseClipboard();

}  // namespace korvi::clipboard_image

#endif  // KORVI_CLIPBOARD_OFFER_H_
