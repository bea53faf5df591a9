#pragma once

// File-name bases (without extension) that the save dialogs suggest, made from
// diagram titles. Lengths count UTF-16 code units, so QString is used as is.

#include <QString>
#include <QStringList>

namespace korvi {

inline constexpr int kMaxFileNameLength = 60;

// Replaces characters Windows does not allow, trims, avoids device names and
// cuts to kMaxFileNameLength; "struktogramm" when nothing is left.
QString sanitizeFileName(const QString& name);

// The sanitised titles joined with "_"; when that is too long, the longest run of
// leading titles that fits, followed by "_+<dropped>weitere".
QString joinDiagramTitlesForFilename(const QStringList& titles);

}  // namespace korvi
