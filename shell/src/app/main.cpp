#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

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

  // Memory of a till at rest, each setting measured by bench/memory_bench.mjs (demo shop
  // signed in, the till open):
  // - Where Chromium draws without the GPU, the window draws in software as well, and
  //   Qt loads no OpenGL at all: on a machine without a GPU that is a software GL driver
  //   (Mesa's llvmpipe with LLVM) in the shell only to put the finished page on the
  //   screen, about 70 MiB for drawing and 40 more for the driver loaded unused. The
  //   software scene graph copies the page's frames to the window, and is quicker at it
  //   here: the first paint 290 ms after start instead of 420, a page's paint on the
  //   screen in 11 ms instead of 15 (bench/shell_bench.mjs). Machines with a GPU keep
  //   OpenGL.
  // - Kept as Qt WebEngine has them, each measured and given up: --single-process (half
  //   the memory, but a fault in a page takes the whole till down, and Qt does not
  //   support it), --no-zygote (more memory, not less: the zygote's pages are no longer
  //   shared, and the page starts 2 s later), --enable-low-end-device-mode and
  //   MALLOC_ARENA_MAX (nothing measurable). The GPU and network services already run
  //   inside the shell and the console is one page, so process limits change nothing.
  if (kovrin::chromiumGpuDisabled(arguments,
                                  QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")))) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
      qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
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
