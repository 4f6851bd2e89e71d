#pragma once

#include <QJsonValue>
#include <QObject>
#include <QThreadPool>

namespace kovrin {

// The object the page reaches as window.kovrinShell (through the web channel). Every
// command call is checked here, runs on a worker thread, and settles exactly once
// through `settled` on the main thread.
class ShellBridge : public QObject {
  Q_OBJECT

 public:
  explicit ShellBridge(QObject* parent = nullptr);
  ~ShellBridge() override;

  // Starts a command. `callId` comes back in `settled` so the page can match answers
  // to its promises.
  Q_INVOKABLE void invoke(const QString& callId, const QString& command, const QJsonValue& args);

  // Notifications: the shell owns the system's notifications, so permission is given.
  Q_INVOKABLE bool isNotificationPermissionGranted() const { return true; }
  Q_INVOKABLE QString requestNotificationPermission() const { return QStringLiteral("granted"); }
  Q_INVOKABLE void sendNotification(const QJsonValue& notification);

 signals:
  // ok: payload is the result as JSON text; otherwise payload is the display string.
  void settled(const QString& callId, bool ok, const QString& payload);
  void notificationRequested(const QString& title, const QString& body);

 private:
  void settle(const QString& callId, bool ok, const QString& payload);

  // Its own pool: calls must not wait for each other, whatever the core count.
  QThreadPool pool_;
};

}  // namespace kovrin
