#pragma once

#include <QWidget>

class QWebEngineView;
class QWebEnginePage;

namespace kovrin {

// The one window, `main`: the console's web view and nothing else. Closing it never
// ends the program; the window goes away and the console keeps syncing.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(QWebEnginePage* page, QWidget* parent = nullptr);

  // What a close request does: hide (the tray brings the window back) or, on a desktop
  // with no tray, minimise, so the taskbar still leads back to it.
  enum class ClosePolicy { Hide, Minimize };
  void setClosePolicy(ClosePolicy policy) { closePolicy_ = policy; }

  // Show, unminimise, focus: how the tray brings the window back.
  void showAndFocus();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWebEngineView* view_;
  ClosePolicy closePolicy_ = ClosePolicy::Hide;
};

}  // namespace kovrin
