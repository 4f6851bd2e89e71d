/*
 * Sends one notification over the session bus to the desktop's notification service and blocks the
 * calling thread until the service answers or the D-Bus call times out.
 */
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/notifications.h"

namespace kovrin::platform {

bool showDesktopNotification(const std::string& appName, const std::string& title,
                             const std::string& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return false;
  }
  QDBusInterface service(QStringLiteral("org.freedesktop.Notifications"),
                         QStringLiteral("/org/freedesktop/Notifications"),
                         QStringLiteral("org.freedesktop.Notifications"), bus);
  if (!service.isValid()) {
    return false;
  }
  // The argument types form the D-Bus signature, so 0u has to stay unsigned and -1 signed for
  // Notify to match.
  QDBusReply<uint> reply =
      service.call(QStringLiteral("Notify"), QString::fromStdString(appName), 0u, QString(),
                   QString::fromStdString(title), QString::fromStdString(body), QStringList(),
                   QVariantMap(), -1);
  return reply.isValid();
}

}  // namespace kovrin::platform
