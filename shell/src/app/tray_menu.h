#pragma once

#include <QObject>

#include <memory>

#include "platform/autostart.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace kovrin {

inline constexpr const char* kTrayTooltip = "Kovrin - offline sync active";

// Owns the tray icon and its menu: Open, Start with Windows, Quit. Nothing else touches
// the tray; the rest of the shell hears intents through the signals.
class TrayMenu : public QObject {
  Q_OBJECT

 public:
  TrayMenu(std::unique_ptr<platform::Autostart> autostart, QObject* parent = nullptr);
  ~TrayMenu() override;

  // False on desktops with no tray host; the menu then has nowhere to live.
  static bool trayAvailable();
  void show();

  // A notification from the tray icon; false if this desktop's tray cannot show one.
  bool showMessage(const QString& title, const QString& body);

  // Flips start at login and sets the mark from a fresh query of the entry.
  void toggleAutostart();
  bool autostartChecked() const;

 signals:
  void openRequested();
  void quitRequested();

 private:
  void refreshAutostartMark();

  std::unique_ptr<platform::Autostart> autostart_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  QAction* autostartAction_ = nullptr;  // owned by the menu
};

}  // namespace kovrin
