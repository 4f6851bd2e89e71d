#pragma once

#include <QWebEnginePage>

namespace kovrin {

// The console's page. It stays on the packaged console: the shell bridge gives the
// page the printers, so no other site may be loaded in its place. Links to anywhere
// else open in the system's browser.
class ConsolePage : public QWebEnginePage {
  Q_OBJECT

 public:
  using QWebEnginePage::QWebEnginePage;

  static bool isConsoleUrl(const QUrl& url);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int lineNumber, const QString& sourceId) override;
};

}  // namespace kovrin
