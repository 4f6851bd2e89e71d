#pragma once

#include <QString>

#include <functional>

namespace kovrin {

inline constexpr const char* kConsoleScheme = "kovrin";
inline constexpr const char* kConsoleHost = "app";

// The resource path that answers a request path of the packaged console: the file
// itself when it exists, else the entry page, so that the console's own routes
// (/orders, /settings/printer) load the app after a reload. Paths never leave the
// console's folder, whatever dots or slashes they hold.
QString consoleAssetPath(const QString& requestPath, const QString& root,
                         const std::function<bool(const QString&)>& isFile);

// The content type to send for an asset, by its file suffix.
QByteArray consoleAssetMimeType(const QString& path);

}  // namespace kovrin
