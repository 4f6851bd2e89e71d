/*
 * Fills a window with one web view on the caller's page and turns close requests into hiding or
 * minimising, which showAndFocus() reverses.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace kovrin {

MainWindow::MainWindow(QWebEnginePage* page, QWidget* parent)
    : QWidget(parent), view_(new QWebEngineView(this)) {
  setObjectName(QStringLiteral("main"));
  setWindowTitle(QString());
  resize(1280, 800);
  setMinimumSize(400, 600);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  view_->setPage(page);
}

void MainWindow::showAndFocus() {
  show();
  // Only the minimised bit is cleared, so a maximised window comes back maximised.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
  view_->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // An accepted close would hide the window under either policy.
  event->ignore();
  if (closePolicy_ == ClosePolicy::Hide) {
    hide();
  } else {
    showMinimized();
  }
}

}  // namespace kovrin
