#include "app/dialog_printer.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "app/print_job.h"
#include "app/print_pdf_folder.h"
#include "app/print_source.h"

namespace kovrin {

DialogPrinter::DialogPrinter(QWebEngineProfile* profile, QWebEngineView* consoleView,
                             QString pdfDir, QObject* parent)
    : QObject(parent), profile_(profile), consoleView_(consoleView), pdfDir_(std::move(pdfDir)) {
  connect(consoleView_->page(), &QWebEnginePage::printRequested, this,
          &DialogPrinter::onPrintRequested);
  if (pdfDir_.isEmpty()) {
    return;
  }
  // Said at start-up so a wrong folder shows before the first print; each print
  // still reports its own outcome.
  if (const QString problem = preparePrintPdfFolder(pdfDir_); !problem.isEmpty()) {
    qCWarning(printLog).noquote() << "[print]" << problem;
  } else {
    qCInfo(printLog).noquote() << "[print] prints are written as PDF files to" << pdfDir_;
  }
}

DialogPrinter::~DialogPrinter() = default;

void DialogPrinter::onPrintRequested() {
  if (busy_) {
    qCWarning(printLog) << "[print] a print is already in progress; this print request is ignored";
    return;
  }
  busy_ = true;
  // In the shell's own script world: the page's scripts cannot change what it sees.
  consoleView_->page()->runJavaScript(
      printFrameHtmlScript(), QWebEngineScript::ApplicationWorld,
      [self = QPointer<DialogPrinter>(this)](const QVariant& value) {
        if (self) {
          self->startPrint(value);
        }
      });
}

void DialogPrinter::startPrint(const QVariant& printFrameHtml) {
  const PrintSource source = choosePrintSource(printFrameHtml);
  if (source.kind == PrintSource::Kind::Unreadable) {
    // Printing the page instead would put the console's screen on the paper.
    qCWarning(printLog) << "[print] the print frame's document cannot be read; nothing printed";
    busy_ = false;
    return;
  }
  // Parented as well, so a job still waiting for deletion goes with the printer.
  job_ = std::make_unique<PrintJob>(PrintJob::Output{pdfDir_, consoleView_->window()}, this);
  connect(job_.get(), &PrintJob::finished, this, &DialogPrinter::onJobFinished);
  if (source.kind == PrintSource::Kind::PrintFrame) {
    qCInfo(printLog) << "[print] printing the document of the console's print frame";
    job_->printDocument(profile_, source.html);
  } else {
    qCInfo(printLog) << "[print] no print frame; printing the page";
    job_->printView(consoleView_);
  }
}

void DialogPrinter::onJobFinished() {
  busy_ = false;
  // The job is in the middle of emitting; it goes once control is back in the event loop.
  job_.release()->deleteLater();
}

}  // namespace kovrin
