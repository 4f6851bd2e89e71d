/*
 * Builds the shell's parts and connects them. start() creates each part after the ones it takes
 * pointers to, and loads the console only once the page has its web channel and scripts. Calls
 * from the page reach the bridge through that channel, and the bridge's notification signal comes
 * back to showNotification(). Tray signals open the window or end the event loop. Teardown order
 * matters too: the profile has to outlast the page.
 */
#include "app/shell_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/console_asset_path.h"
#include "app/console_page.h"
#include "app/console_scheme_handler.h"
#include "app/dev_session.h"
#include "app/dialog_printer.h"
#include "app/main_window.h"
#include "app/tray_menu.h"
#include "bridge/shell_bridge.h"
#include "platform/notifications.h"
#include "platform/title_bar.h"

namespace kovrin {

Q_LOGGING_CATEGORY(shellLog, "kovrin.shell")

namespace {

// A missing resource is logged and gives an empty string, so the script is still built from the
// remaining pieces.
QString readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(shellLog) << "[shell] missing resource" << path;
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

}  // namespace

ShellApp::ShellApp(ShellOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

// Members not reset here are destroyed after this body in reverse order of declaration, from tray_
// down to profile_. The bridge therefore waits for its running commands when the window is already
// gone.
ShellApp::~ShellApp() {
  // The printer works on the window's view; the window holds the view that shows the
  // page; all of them go before the profile.
  dialogPrinter_.reset();
  window_.reset();
  channel_.reset();
  page_.reset();
}

bool ShellApp::start() {
  profile_ = std::make_unique<QWebEngineProfile>(QString::fromLatin1(kApplicationId));
  if (!options_.profileDir.isEmpty()) {
    // A relative directory is resolved against the working directory: "run1" puts the data in
    // run1/storage and run1/cache below it.
    const QDir dir(options_.profileDir);
    profile_->setPersistentStoragePath(dir.absoluteFilePath(QStringLiteral("storage")));
    profile_->setCachePath(dir.absoluteFilePath(QStringLiteral("cache")));
  }
  // The profile does not take ownership of the handler, so schemeHandler_ keeps it alive.
  schemeHandler_ = std::make_unique<ConsoleSchemeHandler>();
  profile_->installUrlSchemeHandler(QByteArray(kConsoleScheme), schemeHandler_.get());

  page_ = std::make_unique<ConsolePage>(profile_.get());
  bridge_ = std::make_unique<ShellBridge>();
  channel_ = std::make_unique<QWebChannel>();
  channel_->registerObject(QStringLiteral("kovrinBridge"), bridge_.get());
  page_->setWebChannel(channel_.get());
  installPageScripts();
  connect(bridge_.get(), &ShellBridge::notificationRequested, this, &ShellApp::showNotification);

  window_ = std::make_unique<MainWindow>(page_.get());
  // forPage() finds the view through the page, so the window that puts the page into a view has to
  // exist first.
  dialogPrinter_ = std::make_unique<DialogPrinter>(
      profile_.get(), QWebEngineView::forPage(page_.get()), options_.printToPdfDir);

  // A desktop without a tray host still gets a working till; the window then
  // minimises instead of hiding, so the seller can always get back to it.
  const bool trayAvailable = TrayMenu::trayAvailable();
  if (trayAvailable) {
    platform::AutostartConfig autostart;
    autostart.appId = kApplicationId;
    autostart.productName = kProductName;
    autostart.programPath = QCoreApplication::applicationFilePath().toStdString();
    autostart.arguments = {"--minimized"};
    tray_ = std::make_unique<TrayMenu>(platform::makeAutostart(autostart));
    connect(tray_.get(), &TrayMenu::openRequested, window_.get(), &MainWindow::showAndFocus);
    connect(tray_.get(), &TrayMenu::quitRequested, qApp, [] { QCoreApplication::exit(0); });
    tray_->show();
  } else {
    qCWarning(shellLog)
        << "[shell] no system tray on this desktop; closing the window minimises it";
    window_->setClosePolicy(MainWindow::ClosePolicy::Minimize);
  }

  page_->setUrl(QUrl(QStringLiteral("kovrin://app/")));

  // There are three outcomes: shown normally, minimised when no tray could bring it back, or left
  // hidden with only the tray icon.
  if (!options_.minimized) {
    window_->show();
  } else if (!trayAvailable) {
    window_->showMinimized();
  }
  // The native handle exists once the window has been created by the window system.
  window_->winId();
  // winId() makes Qt create the native window even if it was never shown, so a start hidden in the
  // tray has a handle to pass here too.
  platform::applyDarkTitleBar(static_cast<std::uintptr_t>(window_->winId()));
  return true;
}

// The pieces are joined into one script to fix their order: Qt's channel library, the
// configuration and the session all run before shell_bridge.js.
void ShellApp::installPageScripts() {
  QString source = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  source += QLatin1Char('\n');
  if (!options_.backendUrl.isEmpty()) {
    const QJsonObject config{{QStringLiteral("apiBaseUrl"), options_.backendUrl}};
    source += QStringLiteral("window.kovrinConfig = Object.freeze(%1);\n")
                  .arg(QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
  }
  if (!options_.devSessionFile.isEmpty()) {
    // The file's session is a development convenience: a bad file is said and skipped.
    const DevSessionScript session = readDevSessionScript(options_.devSessionFile);
    if (session.error.isEmpty()) {
      source += session.source;
    } else {
      qCWarning(shellLog).noquote()
          << "[shell] --dev-session" << options_.devSessionFile << "ignored:" << session.error;
    }
  }
  source += readResource(QStringLiteral(":/shell/shell_bridge.js"));

  QWebEngineScript script;
  script.setName(QStringLiteral("kovrin-shell-bridge"));
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The page's own code runs in the main world; set from an isolated world, window.kovrinConfig
  // would not be visible to the console.
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page_->scripts().insert(script);
}

// tray_ is null on a desktop without a tray, so both that case and a tray that cannot show
// messages fall through to the desktop's notification service.
void ShellApp::showNotification(const QString& title, const QString& body) {
  if (tray_ && tray_->showMessage(title, body)) {
    return;
  }
  if (!platform::showDesktopNotification(kProductName, title.toStdString(), body.toStdString())) {
    qCWarning(shellLog) << "[notify] no notification service answered";
  }
}

}  // namespace kovrin
