/*
 * Turns the argument list into the shell's settings and, separately, tells whether the GPU was
 * switched off. The parser tries the known names on each argument in turn; the helper that matches
 * a name also moves the shared index, so a separate value is not read again as an option. A
 * repeated option keeps its last accepted value.
 */
#include "app/shell_options.h"

namespace kovrin {
namespace {

// "--name value" or "--name=value"; advances `index` past a separate value.
std::optional<QString> optionValue(const QStringList& arguments, qsizetype& index,
                                   QLatin1String name) {
  const QString& argument = arguments.at(index);
  if (argument == name) {
    if (index + 1 < arguments.size()) {
      return arguments.at(++index);
    }
    // A name that ends the list has no value, so the option is left as it was.
    return std::nullopt;
  }
  if (argument.startsWith(name + QLatin1Char('='))) {
    // "--profile=" gives an empty string, which still counts as a value.
    return argument.mid(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace

ShellOptions parseShellOptions(const QStringList& arguments) {
  ShellOptions options;
  // The first argument is the program itself.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments.at(i) == QLatin1String("--minimized")) {
      options.minimized = true;
    } else if (auto url = optionValue(arguments, i, QLatin1String("--backend-url"))) {
      options.backendUrl = *url;
    } else if (auto port = optionValue(arguments, i, QLatin1String("--remote-debugging-port"))) {
      bool ok = false;
      const int value = port->toInt(&ok);
      // "70000" or "abc" is consumed with its option but leaves the port as it was.
      if (ok && value > 0 && value <= 65535) {
        options.remoteDebuggingPort = value;
      }
    } else if (auto dir = optionValue(arguments, i, QLatin1String("--profile"))) {
      options.profileDir = *dir;
    } else if (auto pdfDir = optionValue(arguments, i, QLatin1String("--print-to-pdf"))) {
      options.printToPdfDir = *pdfDir;
    } else if (auto session = optionValue(arguments, i, QLatin1String("--dev-session"))) {
      options.devSessionFile = *session;
    }
  }
  return options;
}

bool chromiumGpuDisabled(const QStringList& arguments, const QString& chromiumFlags) {
  const QLatin1String disableGpu("--disable-gpu");
  return arguments.contains(disableGpu) ||
         chromiumFlags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(disableGpu);
}

}  // namespace kovrin
