#pragma once

#include <QObject>

#include <memory>

#include "app/shell_options.h"

class QWebChannel;
class QWebEngineProfile;

namespace kovrin {

class ConsolePage;
class ConsoleSchemeHandler;
class DialogPrinter;
class MainWindow;
class ShellBridge;
class TrayMenu;

inline constexpr const char* kProductName = "Kovrin";
inline constexpr const char* kProductVersion = "1.6.0";
inline constexpr const char* kApplicationId = "ke.co.kovrin";

// The shell's parts and their start-up order: web profile and console page, bridge,
// main window, tray, then the window's first state.
class ShellApp : public QObject {
  Q_OBJECT

 public:
  explicit ShellApp(ShellOptions options, QObject* parent = nullptr);
  ~ShellApp() override;

  // Builds everything and loads the console. False when the shell cannot run.
  bool start();

 private:
  void installPageScripts();
  void showNotification(const QString& title, const QString& body);

  ShellOptions options_;
  // Declared in teardown order: the page must go before its profile.
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<ConsoleSchemeHandler> schemeHandler_;
  std::unique_ptr<ConsolePage> page_;
  std::unique_ptr<ShellBridge> bridge_;
  std::unique_ptr<QWebChannel> channel_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<TrayMenu> tray_;
  std::unique_ptr<DialogPrinter> dialogPrinter_;
};

}  // namespace kovrin
