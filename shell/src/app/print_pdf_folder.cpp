#include "app/print_pdf_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace kovrin {
namespace {

QString cannotWrite(const QString& dir, const QString& reason) {
  return QStringLiteral("cannot write prints to %1: %2").arg(QDir::toNativeSeparators(dir), reason);
}

}  // namespace

QString printPdfFileName(int number) {
  return QStringLiteral("print-%1.pdf").arg(number, 4, 10, QLatin1Char('0'));
}

int nextPrintPdfNumber(const QStringList& fileNames) {
  static const QRegularExpression kPrintFile(QStringLiteral("^print-([0-9]{4,9})\\.pdf$"));
  int highest = 0;
  for (const QString& name : fileNames) {
    const QRegularExpressionMatch match = kPrintFile.match(name);
    if (match.hasMatch()) {
      highest = std::max(highest, match.captured(1).toInt());
    }
  }
  return highest + 1;
}

QString preparePrintPdfFolder(const QString& dir) {
  const QFileInfo info(dir);
  if (info.exists() && !info.isDir()) {
    return cannotWrite(dir, QStringLiteral("it is a file, not a folder"));
  }
  if (!info.exists() && !QDir().mkpath(dir)) {
    return cannotWrite(dir, QStringLiteral("the folder cannot be created"));
  }
  return {};
}

WrittenPrintPdf writePrintPdf(const QString& dir, const QByteArray& pdf) {
  if (QString problem = preparePrintPdfFolder(dir); !problem.isEmpty()) {
    return {{}, problem};
  }
  const QDir folder(dir);
  // The partial file's name never looks like a print, so a reader polling the folder
  // only ever sees complete files.
  QTemporaryFile partial(folder.absoluteFilePath(QStringLiteral(".print-XXXXXX.part")));
  if (!partial.open()) {
    return {{}, cannotWrite(dir, partial.errorString())};
  }
  if (partial.write(pdf) != pdf.size() || !partial.flush()) {
    return {{}, cannotWrite(dir, partial.errorString())};
  }
  // rename() refuses to replace an existing file; if another writer took the number in
  // the meantime, the next one is tried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int number = nextPrintPdfNumber(folder.entryList(QDir::Files));
    const QString path = folder.absoluteFilePath(printPdfFileName(number));
    if (partial.rename(path)) {
      partial.setAutoRemove(false);
      return {path, {}};
    }
    if (!QFileInfo::exists(path)) {
      return {{}, cannotWrite(dir, partial.errorString())};
    }
  }
  return {{}, cannotWrite(dir, QStringLiteral("no free file name"))};
}

}  // namespace kovrin
