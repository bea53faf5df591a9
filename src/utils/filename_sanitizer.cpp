/*
 * Turns titles into file-name bases. Each title is sanitised on its own. A joined name that is too
 * long is shortened by dropping trailing titles, and as a last resort the first title is cut so
 * that the count suffix still fits.
 */
#include "utils/filename_sanitizer.h"

#include <QRegularExpression>

#include <algorithm>

namespace korvi {

namespace {

const QString kFallbackName = QStringLiteral("struktogramm");

// Also runs after truncation, because a cut can leave a dot or space at the end again.
void chopTrailingDotsAndSpaces(QString& text) {
  static const QRegularExpression trailing(QStringLiteral("[. ]+$"));
  text.remove(trailing);
}

bool isDeviceName(const QString& name) {
  static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"));
  return device.match(name.toUpper()).hasMatch();
}

QString droppedSuffix(qsizetype dropped) {
  return QStringLiteral("_+%1weitere").arg(dropped);
}

}  // namespace

QString sanitizeFileName(const QString& name) {
  static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
  QString result = name;
  result.replace(forbidden, QStringLiteral("_"));
  chopTrailingDotsAndSpaces(result);
  result = result.trimmed();
  if (result.isEmpty()) return kFallbackName;
  // A device name has at most four characters, so the underscore keeps it far below the length
  // limit.
  if (isDeviceName(result)) return QLatin1Char('_') + result;
  if (result.size() <= kMaxFileNameLength) return result;
  result.truncate(kMaxFileNameLength);
  chopTrailingDotsAndSpaces(result);
  return result;
}

QString joinDiagramTitlesForFilename(const QStringList& titles) {
  if (titles.isEmpty()) return kFallbackName;
  QStringList names;
  names.reserve(titles.size());
  for (const auto& title : titles) names.append(sanitizeFileName(title));
  const qsizetype count = names.size();

  QString joined = names.join(QLatin1Char('_'));
  if (joined.size() <= kMaxFileNameLength) return joined;

  // Tries count-1 titles down to one: three titles that are too long together may become the first
  // two plus "_+1weitere".
  for (qsizetype kept = count - 1; kept >= 1; --kept) {
    QString candidate = names.first(kept).join(QLatin1Char('_')) + droppedSuffix(count - kept);
    if (candidate.size() <= kMaxFileNameLength) return candidate;
  }

  // The suffix stays far shorter than 60 units even for huge counts, so room stays positive and
  // the cut first title plus suffix totals at most 60.
  const QString suffix = count >= 2 ? droppedSuffix(count - 1) : QString();
  const qsizetype room = kMaxFileNameLength - suffix.size();
  const QString& first = names.first();
  if (room > 0) return first.left(std::min(room, first.size())) + suffix;
  return first + suffix;
}

}  // namespace korvi
