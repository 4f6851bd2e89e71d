#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace kovrin {

// Serves the console packaged inside the program at kovrin://app/, so it has one fixed
// origin (its storage survives restarts) and needs no network to start.
class ConsoleSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

  // Must run before the application object exists.
  static void registerScheme();

  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace kovrin
