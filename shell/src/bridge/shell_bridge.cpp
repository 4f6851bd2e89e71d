/*
 * Takes commands from the page and answers each with a settled signal carrying the same callId. A
 * call that fails its checks is settled at once, before invoke() returns; a valid one runs on a
 * pool thread and is settled later on the bridge's own thread. Several commands can run together,
 * so answers may come in a different order from the calls.
 */
#include "bridge/shell_bridge.h"

#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>

#include "bridge/command_call.h"
#include "bridge/command_runner.h"

namespace kovrin {

ShellBridge::ShellBridge(QObject* parent) : QObject(parent) {
  // Prints block for up to a few seconds each; a till may fire several at once.
  pool_.setMaxThreadCount(16);
  pool_.setExpiryTimeout(30000);
}

ShellBridge::~ShellBridge() {
  // Workers use this object to post their results, so it must not go away before they have
  // finished.
  pool_.waitForDone();
}

void ShellBridge::invoke(const QString& callId, const QString& command, const QJsonValue& args) {
  Result<CommandCall> call = parseCommandCall(command, args);
  if (!call) {
    settle(callId, false, QString::fromStdString(call.error()));
    return;
  }
  QPointer<ShellBridge> self(this);
  pool_.start([self, callId, checked = std::move(call).value()] {
    Result<std::string> outcome = [&] {
      // An exception that escaped a pool thread would end the program, so it is turned into a
      // failed outcome.
      try {
        return runCommand(checked);
      } catch (const std::exception& error) {
        return Result<std::string>::failure(std::string("internal error: ") + error.what());
      }
    }();
    const bool ok = outcome.ok();
    const QString payload = QString::fromStdString(ok ? outcome.value() : outcome.error());
    QMetaObject::invokeMethod(
        self.data(),
        [self, callId, ok, payload] {
          if (self) {
            self->settle(callId, ok, payload);
          }
        },
        Qt::QueuedConnection);
  });
}

void ShellBridge::sendNotification(const QJsonValue& notification) {
  // Anything but an object reads as an empty one, and a missing or non-string field becomes an
  // empty string.
  const QJsonObject fields = notification.toObject();
  emit notificationRequested(fields.value(QLatin1String("title")).toString(),
                             fields.value(QLatin1String("body")).toString());
}

void ShellBridge::settle(const QString& callId, bool ok, const QString& payload) {
  emit settled(callId, ok, payload);
}

}  // namespace kovrin
