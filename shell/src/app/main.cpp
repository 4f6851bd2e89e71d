#include <QApplication>

#include "app/app_icon.h"
#include "app/console_scheme_handler.h"
#include "app/shell_app.h"
#include "app/shell_options.h"
#include "platform/heap.h"

int main(int argc, char** argv) {
  // First, before anything allocates: see the header for the memory it saves.
  kovrin::platform::tuneHeapForLongRun();
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  const kovrin::ShellOptions options = kovrin::parseShellOptions(arguments);
  if (options.remoteDebuggingPort) {
    // Loopback only: the DevTools protocol can drive the page and its printers.
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING",
            QByteArray("127.0.0.1:") + QByteArray::number(*options.remoteDebuggingPort));
  }

  QCoreApplication::setApplicationName(QString::fromLatin1(kovrin::kProductName));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kovrin::kProductVersion));
  QCoreApplication::setOrganizationDomain(QStringLiteral("kovrin.co.ke"));
  kovrin::ConsoleSchemeHandler::registerScheme();

  QApplication app(argc, argv);
  // The window only hides on close; the tray's Quit is the way out.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(kovrin::makeAppIcon());

  kovrin::ShellApp shell(options);
  if (!shell.start()) {
    return 1;
  }
  return QApplication::exec();
}
