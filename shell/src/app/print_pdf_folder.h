#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kovrin {

// Prints written as files (the --print-to-pdf option) are numbered print-0001.pdf,
// print-0002.pdf, ... in one folder.

// The file name for print `number`; past 9999 the number simply grows longer.
QString printPdfFileName(int number);

// The number after the highest print-NNNN.pdf among `fileNames`, so that prints of an
// earlier run in the same folder are never overwritten.
int nextPrintPdfNumber(const QStringList& fileNames);

// Creates `dir` and its parents when missing. An empty string when prints can be
// written there, else a message that names the folder.
QString preparePrintPdfFolder(const QString& dir);

// Where a print went, or why it could not be written.
struct WrittenPrintPdf {
  QString path;   // set on success
  QString error;  // set on failure; names the folder
};

// Writes `pdf` as the next numbered print file in `dir`. The file appears under its
// final name only once complete, and an existing file is never replaced.
WrittenPrintPdf writePrintPdf(const QString& dir, const QByteArray& pdf);

}  // namespace kovrin
