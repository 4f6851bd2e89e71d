#include "app/tray_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kovrin {

TrayMenu::TrayMenu(std::unique_ptr<platform::Autostart> autostart, QObject* parent)
    : QObject(parent), autostart_(std::move(autostart)), menu_(std::make_unique<QMenu>()) {
  menu_->setObjectName(QStringLiteral("main-tray-menu"));
  QAction* open = menu_->addAction(QStringLiteral("Open Kovrin"));
  open->setObjectName(QStringLiteral("open"));
  menu_->addSeparator();
  autostartAction_ = menu_->addAction(QStringLiteral("Start with Windows"));
  autostartAction_->setObjectName(QStringLiteral("autostart"));
  autostartAction_->setCheckable(true);
  menu_->addSeparator();
  QAction* quit = menu_->addAction(QStringLiteral("Quit Kovrin"));
  quit->setObjectName(QStringLiteral("quit"));

  connect(open, &QAction::triggered, this, &TrayMenu::openRequested);
  connect(autostartAction_, &QAction::triggered, this, &TrayMenu::toggleAutostart);
  connect(quit, &QAction::triggered, this, &TrayMenu::quitRequested);
  // The entry can change behind the shell's back (the desktop's start-up settings), so
  // the mark is read again whenever the menu opens.
  connect(menu_.get(), &QMenu::aboutToShow, this, &TrayMenu::refreshAutostartMark);
  refreshAutostartMark();

  icon_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
  icon_->setObjectName(QStringLiteral("main-tray"));
  icon_->setToolTip(QString::fromLatin1(kTrayTooltip));
  icon_->setContextMenu(menu_.get());
  connect(icon_.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // A plain left click (on release) opens the window; the right click opens
            // the menu by itself.
            if (reason == QSystemTrayIcon::Trigger) {
              emit openRequested();
            }
          });
}

TrayMenu::~TrayMenu() = default;

bool TrayMenu::trayAvailable() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayMenu::show() {
  icon_->show();
}

bool TrayMenu::showMessage(const QString& title, const QString& body) {
  if (!icon_->isVisible() || !QSystemTrayIcon::supportsMessages()) {
    return false;
  }
  icon_->showMessage(title, body, QSystemTrayIcon::Information);
  return true;
}

void TrayMenu::toggleAutostart() {
  Result<bool> before = autostart_->isEnabled();
  // Failures of the switch itself are not shown; the mark tells the real outcome.
  if (before.ok() && before.value()) {
    (void)autostart_->disable();
  } else {
    (void)autostart_->enable();
  }
  refreshAutostartMark();
}

bool TrayMenu::autostartChecked() const {
  return autostartAction_->isChecked();
}

void TrayMenu::refreshAutostartMark() {
  Result<bool> state = autostart_->isEnabled();
  autostartAction_->setChecked(state.ok() && state.value());
}

}  // namespace kovrin
