#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kovrin {

// What the command line asks of the shell. Only `--minimized` is for sellers (the
// start-at-login entry passes it); the rest serve development and tests.
struct ShellOptions {
  bool minimized = false;
  QString backendUrl;                      // handed to the console as its API base URL
  std::optional<int> remoteDebuggingPort;  // DevTools protocol on 127.0.0.1
  QString profileDir;                      // separate web storage, e.g. per test run
  QString printToPdfDir;   // dialog prints become PDF files here instead of opening the dialog
  QString devSessionFile;  // a signed-in session (JSON) the console adopts when it has none
};

// Arguments that are not understood are ignored, as the start-up entry may carry more
// in the future. `--minimized` counts only as the whole, exact argument.
ShellOptions parseShellOptions(const QStringList& arguments);

// Whether Chromium is told to do without the GPU (`--disable-gpu`, the exact switch, on the
// command line or in QTWEBENGINE_CHROMIUM_FLAGS): then the pages are drawn in software, and
// the window had better draw them in software too.
bool chromiumGpuDisabled(const QStringList& arguments, const QString& chromiumFlags);

}  // namespace kovrin
