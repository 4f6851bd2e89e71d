#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QSizeF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QPrintDialog;
class QPrinter;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace kovrin {

// Printing's log lines, "[print] ...".
Q_DECLARE_LOGGING_CATEGORY(printLog)

// One print, from the page to the paper: the page is rendered the way the web engine
// prints it (CSS page sizes included), then either written to a folder as a PDF file or
// handed to the system print dialog, with the document's own paper preselected.
// Emits finished() once, whatever the outcome; outcomes are logged.
class PrintJob : public QObject {
  Q_OBJECT

 public:
  struct Output {
    QString pdfDir;                  // not empty: write PDF files here, no dialog
    QPointer<QWidget> dialogParent;  // the window the dialog belongs to
  };

  explicit PrintJob(Output output, QObject* parent = nullptr);
  ~PrintJob() override;

  // Prints the page that `view` shows; the view must outlive the job.
  void printView(QWebEngineView* view);

  // Prints a whole HTML document: it is written into an off-screen view of `profile` at
  // the console's address, as a snapshot (its scripts do not run again), and printed
  // once it, its resources and (briefly) its web fonts have loaded.
  void printDocument(QWebEngineProfile* profile, const QString& html);

 signals:
  void finished();

 private:
  void checkDocumentReady();
  void render(QWebEngineView* view);
  void deliver(QWebEngineView* view, const QByteArray& pdf);
  void openDialog(QWebEngineView* view);
  // Runs `step` on the view's page with the print layout fix applied; `step` calls the
  // function it is given once the page has been printed, which undoes the fix.
  void withLayoutFix(QWebEngineView* view, std::function<void(std::function<void()>)> step);
  void finish();

  Output output_;
  bool stopped_ = false;  // finished or being destroyed: late callbacks do nothing
  QTimer readyPoll_;
  QTimer renderDeadline_;
  QElapsedTimer sinceWritten_;
  QElapsedTimer sinceLoaded_;
  QSizeF renderedPaper_;                 // points
  std::optional<QSizeF> documentPaper_;  // points; set when the document names its size
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPrintDialog> dialog_;  // after printer_, so it goes first
  std::unique_ptr<QWebEngineView> offscreen_;
};

}  // namespace kovrin
