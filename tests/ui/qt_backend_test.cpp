// The Qt backend: what its widgets show, keyboard focus, and the real host's modal and worker
// loops with the user's clicks queued ahead of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "tests/ui/support/layer_dialog.h"
#include "ui/framework/modal_host.h"

namespace tc::test {
namespace {

TEST_F(DialogLayer, QtWidgetsShowTabStopsLineBreaksAndAnEmptyBar) {
  CLayerDlg dlg(Ui());
  host.Expect([&](CDialog& d) {
    // Tab reaches tab stops only.
    EXPECT_TRUE(d.Window()->findChild<QPushButton*>()->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(d.Window()->findChild<QCheckBox*>()->focusPolicy() & Qt::TabFocus);
    d.SetItemText(9, "Converting...\rNow");
    QStringList shown;
    for (QLabel* label : d.Window()->findChildren<QLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.contains("Converting...\nNow"));
    d.ProgressBar(12).SetRange(0, 0);
    auto* qtBar = d.Window()->findChild<QProgressBar*>();
    ASSERT_NE(qtBar, nullptr);
    EXPECT_GT(qtBar->maximum(), qtBar->minimum());  // not Qt's busy indicator
    EXPECT_EQ(qtBar->value(), qtBar->minimum());
    // Escape reaches the dialog as Cancel.
    static_cast<QDialog*>(d.Window())->reject();
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
}

// The real host, with the user's clicks queued ahead of its loops: the dialog's loop ends with the
// result given to EndDialog, and a message box is owned by the dialog that is running.
TEST_F(DialogLayer, QtHostRunsModalLoopsUntilTheDialogOrTheMessageBoxEnds) {
  CQtModalHost qtHost;
  CLayerDlg dlg({&resources, &qtHost, "layer"});
  QWidget* messageOwner = nullptr;
  QString messageText;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          messageOwner = box->parentWidget();
          messageText = box->text();
          box->accept();
        }
    });
    qtHost.MessageBox("Conversion Completed", "layer", nullptr);
    dlg.Click(8);
    dlg.Click(kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_EQ(dlg.option, 0);
  EXPECT_EQ(messageText, "Conversion Completed");
  EXPECT_NE(messageOwner, nullptr);
}

// The real host's worker loop: the dialog keeps handling events while the worker runs, the
// worker's message box is shown by the dialog thread with the worker's progress already on the
// bar, and the loop ends when the worker has finished.
TEST_F(DialogLayer, QtHostRunsAWorkerWhileTheDialogHandlesEvents) {
  CQtModalHost qtHost;
  CLayerDlg dlg({&resources, &qtHost, "layer"});
  int barWhenAsked = -1;
  bool messageOnDialogThread = false;
  const std::thread::id dialogThread = std::this_thread::get_id();
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        messageOnDialogThread = std::this_thread::get_id() == dialogThread;
        barWhenAsked = dlg.ProgressBar(12).GetPos();
        box->accept();
      }
  });
  answerer.start(5);
  bool result = false;
  QTimer::singleShot(0, [&] { result = RunWorkerThatAsksHalfWay(dlg); });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_TRUE(result);
  EXPECT_TRUE(messageOnDialogThread);
  EXPECT_EQ(barWhenAsked, 6);
}

}  // namespace
}  // namespace tc::test
