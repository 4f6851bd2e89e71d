/*
 * Registers the console's URL scheme and answers GET requests for its host from files in the
 * program's Qt resources. A request passes the host and method checks, is mapped to a resource
 * path and gets the whole file as its reply; failing a check or the open ends it with job->fail().
 */
#include "app/console_scheme_handler.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "app/console_asset_path.h"

namespace kovrin {
namespace {
const QString kResourceRoot = QStringLiteral(":/console");
}

void ConsoleSchemeHandler::registerScheme() {
  QWebEngineUrlScheme scheme(kConsoleScheme);
  // Host syntax leaves out port and user info, so the scheme and host alone make up the origin.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure: IndexedDB, crypto and the clipboard need a secure context.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void ConsoleSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QLatin1String(kConsoleHost)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QString path = consoleAssetPath(url.path(), kResourceRoot, [](const QString& candidate) {
    return QFileInfo(candidate).isFile();
  });
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The job owns the buffer and deletes it when the reply is done.
  auto* body = new QBuffer(job);
  // The contents are held in the buffer, so the reply does not depend on `file`, which closes when
  // this function returns.
  body->setData(file.readAll());
  job->reply(consoleAssetMimeType(path), body);
}

}  // namespace kovrin
