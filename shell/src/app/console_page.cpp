/*
 * Decides for each navigation whether the page loads it, the desktop opens it or nothing happens,
 * and passes the page's script warnings and errors to the kovrin.console log category.
 */
#include "app/console_page.h"

#include <QDesktopServices>
#include <QLoggingCategory>

#include "app/console_asset_path.h"

namespace kovrin {

Q_LOGGING_CATEGORY(consoleLog, "kovrin.console")

bool ConsolePage::isConsoleUrl(const QUrl& url) {
  // Scheme and host must both match; the path is left to consoleAssetPath.
  return url.scheme() == QLatin1String(kConsoleScheme) && url.host() == QLatin1String(kConsoleHost);
}

bool ConsolePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (!isMainFrame || isConsoleUrl(url)) {
    return true;
  }
  // Only links the seller clicked leave for the browser; scripted redirects go nowhere.
  if (type == NavigationTypeLinkClicked &&
      (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http") ||
       url.scheme() == QLatin1String("mailto") || url.scheme() == QLatin1String("tel"))) {
    // Control then falls through to the refusal, so the console stays loaded while the link opens
    // elsewhere.
    QDesktopServices::openUrl(url);
  }
  return false;
}

void ConsolePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                           const QString& message, int lineNumber,
                                           const QString& sourceId) {
  // Info messages are dropped here.
  if (level == ErrorMessageLevel || level == WarningMessageLevel) {
    qCWarning(consoleLog).noquote() << message << "(" << sourceId << ":" << lineNumber << ")";
  }
}

}  // namespace kovrin
