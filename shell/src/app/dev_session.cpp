/*
 * Turns a JSON session file into a script that signs the console in. The bytes are parsed, then
 * token, seller, staff and printer are checked in that order, and the first fault ends the work
 * with a message and no script. When all pass, the accepted fields become the argument of the
 * function in kScript. Browser storage is touched only when a page runs the result.
 */
#include "app/dev_session.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace kovrin {
namespace {

DevSessionScript refused(const QString& why) {
  return {QString(), why};
}

// Runs before the console's own scripts. The storage keys are the console's session keys
// and its printer profile; the sessionStorage mark keeps a reload after signing out from
// signing in again. A printer profile the seller already has is never replaced.
constexpr const char* kScript = R"JS(
(function (session) {
  try {
    var offered = 'kovrin_dev_session_offered';
    if (window.sessionStorage.getItem(offered) !== null) return;
    window.sessionStorage.setItem(offered, '1');
    if (session.printer && window.localStorage.getItem('pos_printer_config') === null) {
      window.localStorage.setItem('pos_printer_config', JSON.stringify({
        enabled: true, transport: 'lan', host: session.printer.host, port: session.printer.port,
        printerName: '', comPort: '', btAddress: '', btName: '', paperWidth: 80,
        openDrawerOnCash: true, autoPrintOnSale: true, printMerchantCopy: false
      }));
    }
    if (window.localStorage.getItem('auth_token') !== null) return;
    window.localStorage.setItem('auth_token', session.token);
    window.localStorage.setItem('seller_data', JSON.stringify(session.seller));
    if (session.staff) window.localStorage.setItem('staff_data', JSON.stringify(session.staff));
    else window.localStorage.removeItem('staff_data');
  } catch (error) {
    console.warn('[shell] the development session could not be stored: ' + String(error));
  }
})(%1);
)JS";

}  // namespace

DevSessionScript devSessionScript(const QByteArray& json) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  // The message carries the parser's text and offset but none of the input, which may hold a
  // token.
  if (parseError.error != QJsonParseError::NoError) {
    return refused(QStringLiteral("not JSON (%1 at offset %2)")
                       .arg(parseError.errorString())
                       .arg(parseError.offset));
  }
  if (!document.isObject()) {
    return refused(QStringLiteral("not a JSON object"));
  }
  const QJsonObject given = document.object();
  const QJsonValue token = given.value(QLatin1String("token"));
  // Trimming serves the check only: a token with spaces around it is passed on with them.
  if (!token.isString() || token.toString().trimmed().isEmpty()) {
    return refused(QStringLiteral("\"token\" must be a non-empty text"));
  }
  const QJsonValue seller = given.value(QLatin1String("seller"));
  if (!seller.isObject() || !seller.toObject().value(QLatin1String("_id")).isString()) {
    return refused(QStringLiteral("\"seller\" must be a seller record with an \"_id\""));
  }
  const QJsonValue staff = given.value(QLatin1String("staff"));
  // A missing key reads as undefined, so leaving "staff" out and setting it to null both mean no
  // staff.
  if (!staff.isUndefined() && !staff.isNull() && !staff.isObject()) {
    return refused(QStringLiteral("\"staff\" must be a staff record or null"));
  }
  // An optional development printer (the printer simulator) the till prints to at once.
  const QJsonValue printer = given.value(QLatin1String("printer"));
  // Stays JSON null when no printer is given, which makes the script skip the printer profile.
  QJsonValue printerProfile;
  if (!printer.isUndefined() && !printer.isNull()) {
    const QJsonObject fields = printer.toObject();
    const QJsonValue host = fields.value(QLatin1String("host"));
    // A missing port, or one given as text such as "9100", becomes -1 and fails the range check
    // below.
    const double port = fields.value(QLatin1String("port")).toDouble(-1);
    // An IPv4 or IPv6 literal, as the printer settings take it.
    static const QRegularExpression ipLiteral(QStringLiteral("^[0-9A-Fa-f.:]{2,45}$"));
    // toObject() gives an empty object for any other type, so isObject() can be tested this late.
    // The range is checked before the cast, which keeps the cast within int; a port of 9100.5
    // casts to 9100, differs and is refused.
    if (!printer.isObject() || !ipLiteral.match(host.toString()).hasMatch() || port < 1 ||
        port > 65535 || port != static_cast<double>(static_cast<int>(port))) {
      return refused(
          QStringLiteral("\"printer\" must be {\"host\": an IP address, \"port\": 1-65535}"));
    }
    printerProfile = QJsonObject{{QStringLiteral("host"), host.toString()},
                                 {QStringLiteral("port"), static_cast<int>(port)}};
  }
  // Rebuilt from the checked fields, so other top-level keys in the file never reach the page.
  // Absent staff becomes null, on which the script removes any stored staff record.
  const QJsonObject session{{QStringLiteral("token"), token},
                            {QStringLiteral("seller"), seller},
                            {QStringLiteral("staff"), staff.isObject() ? staff : QJsonValue()},
                            {QStringLiteral("printer"), printerProfile}};
  // Compact JSON serves directly as a JavaScript object expression. The single arg() call does not
  // rescan what it inserts, so a "%1" inside a token stays as it is.
  return {QString::fromLatin1(kScript).arg(
              QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact))),
          QString()};
}

DevSessionScript readDevSessionScript(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return refused(QStringLiteral("cannot be read: %1").arg(file.errorString()));
  }
  return devSessionScript(file.readAll());
}

}  // namespace kovrin
