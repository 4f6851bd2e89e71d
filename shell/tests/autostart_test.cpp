/*
 * Tests login autostart on Linux from three sides: the desktop entry that enabling writes and
 * disabling removes, the two text helpers that read and quote entries, and the tray menu's switch.
 * The file tests share a fixture that points XDG_CONFIG_HOME at a scratch folder before an
 * autostart object is made, and deletes the folder afterwards. The tray tests build on that
 * fixture and compare the menu's mark with the file on disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tray_menu.h"
#include "platform/linux/xdg_autostart_entry.h"

namespace kovrin {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A private XDG config folder, so the test never touches the account's own autostart.
class XdgAutostartTest : public testing::Test {
 protected:
  // The process ID keeps simultaneous runs apart, and remove_all clears what an earlier process
  // with the same ID left. The folder itself is not created here, so enable() has to cope with
  // missing parents.
  void SetUp() override {
    configHome_ = fs::temp_directory_path() / ("kovrin-xdg-" + std::to_string(::getpid()));
    fs::remove_all(configHome_);
    ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    config_.appId = "ke.co.kovrin";
    config_.productName = "Kovrin";
    config_.programPath = "/opt/Kovrin Till/bin/kovrin";
    config_.arguments = {"--minimized"};
  }
  void TearDown() override { fs::remove_all(configHome_); }

  fs::path entryPath() const { return configHome_ / "autostart" / "ke.co.kovrin.desktop"; }

  fs::path configHome_;
  platform::AutostartConfig config_;
};

TEST_F(XdgAutostartTest, EnableWritesAnEntryThatStartsMinimizedAndDisableRemovesIt) {
  auto autostart = platform::makeAutostart(config_);
  ASSERT_TRUE(autostart->isEnabled().ok());
  EXPECT_FALSE(autostart->isEnabled().value());

  ASSERT_TRUE(autostart->enable().ok());
  EXPECT_TRUE(autostart->isEnabled().value());
  const std::string entry = readFile(entryPath());
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
  // The line breaks at both ends pin the whole line: the path is quoted for its space, the plain
  // argument is not.
  EXPECT_NE(entry.find("\nExec=\"/opt/Kovrin Till/bin/kovrin\" --minimized\n"), std::string::npos)
      << entry;

  ASSERT_TRUE(autostart->disable().ok());
  EXPECT_FALSE(fs::exists(entryPath()));
  EXPECT_FALSE(autostart->isEnabled().value());
  // Disabling what is not there is still a success.
  EXPECT_TRUE(autostart->disable().ok());
}

TEST(XdgAutostartEntry, SwitchedOffByTheUserWhenHiddenOrDisabled) {
  struct Case {
    const char* text;
    bool enabled;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nExec=kovrin --minimized\n", true},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\nHidden = true\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
      // Keys of other groups do not count.
      {"[Desktop Entry]\nExec=kovrin\n[Desktop Action x]\nHidden=true\n", true},
      {"# Hidden=true\n[Desktop Entry]\nExec=kovrin\n", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::autostartEntryEnabled(c.text), c.enabled) << c.text;
  }
}

TEST(XdgAutostartEntry, ExecArgumentsSurviveQuoting) {
  struct Case {
    const char* argument;
    const char* written;
  };
  // A dollar sign or quote gets two backslashes in the file: reading the entry's string value
  // turns the pair into one, and that one escapes the character inside the quotes. A percent sign
  // is doubled because a single one starts a field code.
  const Case cases[] = {
      {"/usr/bin/kovrin", "/usr/bin/kovrin"},
      {"--minimized", "--minimized"},
      {"/opt/My Shop/kovrin", "\"/opt/My Shop/kovrin\""},
      {"/opt/$HOME/kovrin", "\"/opt/\\\\$HOME/kovrin\""},
      {"/opt/a\"b/kovrin", "\"/opt/a\\\\\"b/kovrin\""},
      {"/opt/100%/kovrin", "/opt/100%%/kovrin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::quoteExecArgument(c.argument), c.written) << c.argument;
  }
}

// The tray's switch, driven as the seller drives it, against the real entry file.
class TrayAutostartToggle : public XdgAutostartTest {
 protected:
  // Qt keeps referring to argc and argv, so they are static like the application and, being built
  // first, outlive it.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "autostart_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
  }
};

TEST_F(TrayAutostartToggle, MarkFollowsTheEntryAfterEveryToggle) {
  TrayMenu tray(platform::makeAutostart(config_));
  EXPECT_FALSE(tray.autostartChecked());

  tray.toggleAutostart();
  EXPECT_TRUE(fs::exists(entryPath()));
  EXPECT_TRUE(tray.autostartChecked());

  tray.toggleAutostart();
  EXPECT_FALSE(fs::exists(entryPath()));
  EXPECT_FALSE(tray.autostartChecked());
}

TEST_F(TrayAutostartToggle, AnEntrySwitchedOffByTheUserShowsUncheckedAndComesBackOn) {
  fs::create_directories(entryPath().parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tray is built. The file exists but is hidden, so a mark based on existence alone would be
  // wrong.
  std::ofstream(entryPath()) << "[Desktop Entry]\nExec=kovrin --minimized\nHidden=true\n";
  TrayMenu tray(platform::makeAutostart(config_));
  EXPECT_FALSE(tray.autostartChecked());

  tray.toggleAutostart();
  EXPECT_TRUE(tray.autostartChecked());
  EXPECT_TRUE(platform::autostartEntryEnabled(readFile(entryPath())));
}

}  // namespace
}  // namespace kovrin
