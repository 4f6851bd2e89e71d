#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QVariant;
class QWebEngineProfile;
class QWebEngineView;

namespace kovrin {

class PrintJob;

// Answers the console's print requests. The web engine reports a print of the console's
// hidden print frame as a print of the whole page, so this finds that frame and prints
// its document instead of the console's screen; with no print frame it prints the page
// as a browser would. One print at a time: a request during a print is ignored.
class DialogPrinter : public QObject {
  Q_OBJECT

 public:
  // `consoleView` shows the console's page and must outlive this object. With a
  // `pdfDir`, prints become PDF files in that folder instead of opening the dialog.
  DialogPrinter(QWebEngineProfile* profile, QWebEngineView* consoleView, QString pdfDir,
                QObject* parent = nullptr);
  ~DialogPrinter() override;

 private:
  void onPrintRequested();
  void startPrint(const QVariant& printFrameHtml);
  void onJobFinished();

  QWebEngineProfile* profile_;
  QWebEngineView* consoleView_;
  QString pdfDir_;
  bool busy_ = false;
  std::unique_ptr<PrintJob> job_;
};

}  // namespace kovrin
