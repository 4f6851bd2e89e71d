#include "app/print_job.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/console_asset_path.h"
#include "app/print_pdf_folder.h"
#include "app/print_source.h"

namespace kovrin {

Q_LOGGING_CATEGORY(printLog, "kovrin.print")

namespace {

// The shell's own scripts run apart from the page's, which cannot change what they see.
constexpr quint32 kShellWorld = QWebEngineScript::ApplicationWorld;
constexpr int kReadyPollMs = 50;
// A document whose images or style sheets never arrive is printed as it stands after
// this long, rather than not at all.
constexpr qint64 kLoadLimitMs = 10000;
// Web fonts come from the network; a till that has none must not wait long for them.
constexpr qint64 kFontLimitMs = 2000;
// Rendering a page for print that takes longer than this is taken as stuck, so that one
// bad page cannot hold up every later print.
constexpr int kRenderLimitMs = 60000;

// The size of the document's first page, in points.
QSizeF firstPagePoints(const QByteArray& pdf) {
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
    return {};
  }
  return document.pagePointSize(0);
}

QPageLayout paperLayout(QSizeF points) {
  const bool landscape = points.width() > points.height();
  const QPageSize pageSize(landscape ? points.transposed() : points, QPageSize::Point, QString(),
                           QPageSize::FuzzyMatch);
  return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF());
}

}  // namespace

PrintJob::PrintJob(Output output, QObject* parent) : QObject(parent), output_(std::move(output)) {
  readyPoll_.setSingleShot(true);
  readyPoll_.setInterval(kReadyPollMs);
  connect(&readyPoll_, &QTimer::timeout, this, &PrintJob::checkDocumentReady);
  renderDeadline_.setSingleShot(true);
  renderDeadline_.setInterval(kRenderLimitMs);
  connect(&renderDeadline_, &QTimer::timeout, this, [this] {
    qCWarning(printLog) << "[print] the page was not rendered for printing within"
                        << kRenderLimitMs / 1000 << "s; nothing printed";
    finish();
  });
}

PrintJob::~PrintJob() {
  // Destroying a view answers its pending script and PDF callbacks; they must find the
  // job stopped, not half gone.
  stopped_ = true;
  dialog_.reset();
  offscreen_.reset();
}

void PrintJob::printView(QWebEngineView* view) {
  render(view);
}

void PrintJob::printDocument(QWebEngineProfile* profile, const QString& html) {
  offscreen_ = std::make_unique<QWebEngineView>(profile);
  QWebEngineView* view = offscreen_.get();
  // The document is a snapshot of what the console's frame shows, its scripts' work
  // included; running them again would, for one, add what they add a second time.
  view->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  connect(
      view, &QWebEngineView::loadFinished, this,
      [this, view, html](bool ok) {
        if (!ok) {
          qCWarning(printLog) << "[print] the off-screen page for the print did not load";
          finish();
          return;
        }
        // Written rather than loaded as a URL: a document with its images inline can be
        // larger than a data URL may be.
        view->page()->runJavaScript(writeDocumentScript(html), kShellWorld,
                                    [self = QPointer<PrintJob>(this)](const QVariant&) {
                                      if (!self || self->stopped_) {
                                        return;
                                      }
                                      self->sinceWritten_.start();
                                      self->readyPoll_.start();
                                    });
      },
      Qt::SingleShotConnection);
  // The console's address as the base: the document's relative links resolve to the
  // packaged console, and it has the console's origin.
  view->setHtml(QStringLiteral("<!DOCTYPE html><html><head></head><body></body></html>"),
                QUrl(QStringLiteral("%1://%2/")
                         .arg(QLatin1String(kConsoleScheme), QLatin1String(kConsoleHost))));
}

void PrintJob::checkDocumentReady() {
  offscreen_->page()->runJavaScript(
      documentStateScript(), kShellWorld, [self = QPointer<PrintJob>(this)](const QVariant& value) {
        if (!self || self->stopped_) {
          return;
        }
        const QString state = value.toString();
        if (state == QLatin1String("fonts")) {
          if (!self->sinceLoaded_.isValid()) {
            self->sinceLoaded_.start();
          }
          if (self->sinceLoaded_.elapsed() < kFontLimitMs) {
            self->readyPoll_.start();
            return;
          }
          qCInfo(printLog) << "[print] web fonts still loading after" << kFontLimitMs
                           << "ms; printing with the fonts at hand";
        } else if (state == QLatin1String("loading") &&
                   self->sinceWritten_.elapsed() < kLoadLimitMs) {
          self->readyPoll_.start();
          return;
        } else if (state != QLatin1String("ready")) {
          qCWarning(printLog) << "[print] the print document had not finished loading after"
                              << kLoadLimitMs << "ms; printing it as it stands";
        }
        self->render(self->offscreen_.get());
      });
}

void PrintJob::withLayoutFix(QWebEngineView* view,
                             std::function<void(std::function<void()>)> step) {
  view->page()->runJavaScript(
      printLayoutFixScript(), kShellWorld,
      [self = QPointer<PrintJob>(this), view, step = std::move(step)](const QVariant& changed) {
        if (!self || self->stopped_) {
          return;
        }
        if (changed.toInt() > 0) {
          qCInfo(printLog) << "[print] row gap taken out of" << changed.toInt()
                           << "flex containers without items for the print";
        }
        step([view] { view->page()->runJavaScript(undoPrintLayoutFixScript(), kShellWorld); });
      });
}

void PrintJob::render(QWebEngineView* view) {
  QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
  if (output_.pdfDir.isEmpty()) {
    // Rendered on the default printer's paper: a document that names no page size (a
    // receipt for the roll) keeps that paper in the dialog.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QPageLayout printerLayout = printer_->pageLayout();
    layout = QPageLayout(printerLayout.pageSize(), printerLayout.orientation(), QMarginsF());
  }
  renderedPaper_ = layout.fullRect(QPageLayout::Point).size();
  // No margins: the console's documents lay out their own.
  withLayoutFix(view, [this, view, layout](std::function<void()> undoFix) {
    renderDeadline_.start();
    view->page()->printToPdf(
        [self = QPointer<PrintJob>(this), view, undoFix](const QByteArray& pdf) {
          if (!self || self->stopped_) {
            return;
          }
          self->renderDeadline_.stop();
          undoFix();
          self->deliver(view, pdf);
        },
        layout);
  });
}

void PrintJob::deliver(QWebEngineView* view, const QByteArray& pdf) {
  if (pdf.isEmpty()) {
    qCWarning(printLog) << "[print] the page could not be rendered for printing";
    finish();
    return;
  }
  if (!output_.pdfDir.isEmpty()) {
    const WrittenPrintPdf written = writePrintPdf(output_.pdfDir, pdf);
    if (written.error.isEmpty()) {
      qCInfo(printLog).noquote() << "[print] wrote" << written.path;
    } else {
      qCWarning(printLog).noquote() << "[print]" << written.error;
    }
    finish();
    return;
  }
  // This engine scales each page to the printer's paper, so an 80 mm page on A4 would
  // come out blown up: a document that names its page size is printed on that paper.
  documentPaper_ = documentPaperPoints(firstPagePoints(pdf), renderedPaper_);
  if (documentPaper_) {
    printer_->setPageLayout(paperLayout(*documentPaper_));
  }
  openDialog(view);
}

void PrintJob::openDialog(QWebEngineView* view) {
  dialog_ = std::make_unique<QPrintDialog>(printer_.get(), output_.dialogParent.data());
  connect(dialog_.get(), &QDialog::finished, this, [this, view](int result) {
    if (result != QDialog::Accepted) {
      qCInfo(printLog) << "[print] print dialog closed without printing";
      finish();
      return;
    }
    // The dialog applies its own paper on acceptance; as in a browser, a page size the
    // document names wins over it.
    if (documentPaper_) {
      printer_->setPageLayout(paperLayout(*documentPaper_));
    }
    withLayoutFix(view, [this, view](std::function<void()> undoFix) {
      connect(
          view, &QWebEngineView::printFinished, this,
          [this, undoFix](bool ok) {
            if (stopped_) {
              return;
            }
            renderDeadline_.stop();
            undoFix();
            if (ok) {
              qCInfo(printLog).noquote() << "[print] sent to" << printer_->printerName();
            } else {
              qCWarning(printLog).noquote()
                  << "[print] printing to" << printer_->printerName() << "failed";
            }
            finish();
          },
          Qt::SingleShotConnection);
      renderDeadline_.start();
      view->print(printer_.get());
    });
  });
  dialog_->open();
}

void PrintJob::finish() {
  if (stopped_) {
    return;
  }
  stopped_ = true;
  readyPoll_.stop();
  renderDeadline_.stop();
  emit finished();
}

}  // namespace kovrin
