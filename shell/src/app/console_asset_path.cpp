/*
 * Maps a request path to a file under the console's root, or to index.html, and picks a content
 * type from a path's suffix. The caller passes in the file check, so the mapping itself never
 * touches the disk.
 */
#include "app/console_asset_path.h"

#include <QDir>
#include <QHash>

namespace kovrin {

QString consoleAssetPath(const QString& requestPath, const QString& root,
                         const std::function<bool(const QString&)>& isFile) {
  const QString index = root + QStringLiteral("/index.html");
  // cleanPath folds "a/../b"; a path that still climbs out of the root is refused.
  const QString cleaned = QDir::cleanPath(QStringLiteral("/") + requestPath);
  // Compares whole path segments, so a file named "a..b.js" is still served.
  if (cleaned.split(QLatin1Char('/')).contains(QStringLiteral("..")) ||
      cleaned == QStringLiteral("/")) {
    return index;
  }
  // cleaned begins with a slash, so root must come without one at its end. A missing script or
  // image also gets the index page, not an error.
  const QString candidate = root + cleaned;
  return isFile(candidate) ? candidate : index;
}

QByteArray consoleAssetMimeType(const QString& path) {
  static const QHash<QString, QByteArray> kTypes = {
      {QStringLiteral("html"), "text/html"},
      {QStringLiteral("js"), "text/javascript"},
      {QStringLiteral("mjs"), "text/javascript"},
      {QStringLiteral("css"), "text/css"},
      {QStringLiteral("json"), "application/json"},
      {QStringLiteral("webmanifest"), "application/manifest+json"},
      {QStringLiteral("svg"), "image/svg+xml"},
      {QStringLiteral("png"), "image/png"},
      {QStringLiteral("jpg"), "image/jpeg"},
      {QStringLiteral("jpeg"), "image/jpeg"},
      {QStringLiteral("gif"), "image/gif"},
      {QStringLiteral("webp"), "image/webp"},
      {QStringLiteral("ico"), "image/x-icon"},
      {QStringLiteral("woff"), "font/woff"},
      {QStringLiteral("woff2"), "font/woff2"},
      {QStringLiteral("ttf"), "font/ttf"},
      {QStringLiteral("wasm"), "application/wasm"},
      {QStringLiteral("txt"), "text/plain"},
      {QStringLiteral("map"), "application/json"},
      {QStringLiteral("mp3"), "audio/mpeg"},
      {QStringLiteral("wav"), "audio/wav"},
  };
  // "app.min.JS" gives "js". Without a dot the suffix is empty and falls to the default type.
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  const QString suffix = dot < 0 ? QString() : path.mid(dot + 1).toLower();
  return kTypes.value(suffix, "application/octet-stream");
}

}  // namespace kovrin
