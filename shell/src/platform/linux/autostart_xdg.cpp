/*
 * Keeps the login entry as a desktop file in the user's autostart directory. Enabling writes the
 * whole file anew, disabling deletes it, and the query reads it back and looks for keys that
 * switch it off. The building and parsing of the text are free functions that touch no files;
 * XdgAutostart adds the path, the file access and the error texts.
 */
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/linux/xdg_autostart_entry.h"
#include "platform/os_error.h"

namespace kovrin::platform {
namespace {

// Also strips "\r", so a file with CRLF line ends gives the same keys and values.
std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::string errorText(const std::error_code& error) {
  return formatOsError(error.message(), error.value());
}

class XdgAutostart final : public Autostart {
 public:
  explicit XdgAutostart(AutostartConfig config) : config_(std::move(config)) {}

  Result<bool> isEnabled() override {
    std::ifstream in(entryPath());
    if (!in) {
      // A missing file simply means "off"; other open errors are reported, so that an unreadable
      // entry is not taken for a disabled one.
      if (errno == ENOENT) {
        return false;
      }
      return Result<bool>::failure(lastOsErrorText());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return autostartEntryEnabled(text.str());
  }

  Status enable() override {
    namespace fs = std::filesystem;
    const fs::path path = entryPath();
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
      return failure(errorText(error));
    }
    // Written beside and renamed over, so a session never reads half an entry.
    const fs::path temporary = path.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::trunc);
      out << autostartDesktopEntry(config_);
      // Closed before the check, because buffered text may reach the disk only now and a full disk
      // would show up here.
      out.close();
      if (!out) {
        // The error text is taken before the removal, which may change errno.
        std::string failed = lastOsErrorText();
        fs::remove(temporary, error);
        return failure(failed);
      }
    }
    // Both names are in one directory, so the rename stays on one file system. It replaces an
    // existing entry, including one the user had switched off.
    fs::rename(temporary, path, error);
    if (error) {
      return failure(errorText(error));
    }
    return success();
  }

  Status disable() override {
    std::error_code error;
    // Removing a file that does not exist sets no error, so disabling twice succeeds.
    std::filesystem::remove(entryPath(), error);
    if (error) {
      return failure(errorText(error));
    }
    return success();
  }

 private:
  std::filesystem::path entryPath() const {
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME, so the path never depends on the
    // working directory.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && *configHome == '/') {
      base = configHome;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
      base = std::filesystem::path(home) / ".config";
    } else {
      base = "/tmp";
    }
    return base / "autostart" / (config_.appId + ".desktop");
  }

  AutostartConfig config_;
};

}  // namespace

// Escapes in two layers, first for the Exec quoting rules and then for the file's string values.
// `$x` becomes `"\$x"` and then `"\\$x"`, while `50%` needs no quotes and becomes `50%%`. An empty
// argument becomes `""`, so it keeps its place.
std::string quoteExecArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string out;
  bool needsQuotes =
      argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  for (char c : argument) {
    if (c == '%') {
      out += "%%";  // field codes start with a percent sign
      continue;
    }
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      out += '\\';
    }
    out += c;
  }
  if (needsQuotes) {
    out = '"' + out + '"';
  }
  // The value is itself a string of the entry file, where a backslash is written twice.
  std::string escaped;
  for (char c : out) {
    if (c == '\\') {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

std::string autostartDesktopEntry(const AutostartConfig& config) {
  std::string exec = quoteExecArgument(config.programPath);
  // Each argument is quoted on its own, so the joining spaces are the only ones that separate
  // arguments.
  for (const auto& argument : config.arguments) {
    exec += ' ' + quoteExecArgument(argument);
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         config.productName + "\n" + "Exec=" + exec + "\n" +
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

// An entry counts as enabled unless the main group says otherwise, so a file without either key
// gives true. One switching-off line is enough, whatever follows it.
bool autostartEntryEnabled(std::string_view entryText) {
  bool inMainGroup = false;
  std::istringstream lines{std::string(entryText)};
  for (std::string line; std::getline(lines, line);) {
    const std::string trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == '#') {
      continue;
    }
    if (trimmed.front() == '[') {
      // Keys of other groups, such as desktop actions, must not affect the result; a new header
      // ends the main group.
      inMainGroup = trimmed == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) {
      continue;
    }
    const auto equals = trimmed.find('=');
    if (equals == std::string::npos) {
      continue;
    }
    // Both sides of the first "=" are trimmed, so "Hidden = true" is read like "Hidden=true".
    const std::string key = trim(std::string_view(trimmed).substr(0, equals));
    const std::string value = trim(std::string_view(trimmed).substr(equals + 1));
    if (key == "Hidden" && value == "true") {
      return false;
    }
    if (key == "X-GNOME-Autostart-enabled" && value == "false") {
      return false;
    }
  }
  return true;
}

std::unique_ptr<Autostart> makeAutostart(const AutostartConfig& config) {
  return std::make_unique<XdgAutostart>(config);
}

}  // namespace kovrin::platform
