// dialog_driver <t2toblv2|BLV2TOT2> <source folder> <target folder> [--trees]
//
// One of the desktop programs as its main starts it (the Qt backend, the real engine, the
// profile of $XDG_CONFIG_HOME), with its user played from the same event loop, as a click does:
// presses the convert button, types the two folders into the folder prompts and presses OK,
// answers the trees question (Yes with --trees, else No), reads every message box and presses
// its OK, then presses Exit. Prints the outcome's text and, from the convert press and from the
// last answer to the moment the outcome's message box shows, the wall seconds and this process's
// CPU seconds (user + system, every thread). Exits 0 when the outcome is "Conversion Completed".
// scripts/bench-dialogs runs it (QT_QPA_PLATFORM=offscreen).
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/profile.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/reverse_engine.h"
#include "ui/common/choose_path_dlg.h"
#include "ui/framework/dialog.h"
#include "ui/framework/dialog_window.h"
#include "ui/framework/modal_host.h"
#include "ui/framework/program_setup.h"
#include "ui/t2toblv2/convert_app.h"
#include "ui/t2toblv2/forward_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Moment {
  Clock::time_point wall;
  double cpu = 0;
  static Moment Now() { return {Clock::now(), CpuSeconds()}; }
};

// The user: every window that shows is answered once it is up, from the event loop it runs in.
class CUser : public QObject {
 public:
  CUser(std::string source, std::string target, bool trees)
      : source_(std::move(source)), target_(std::move(target)), trees_(trees) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()) {
      QPointer<QWidget> window = static_cast<QWidget*>(object);
      QTimer::singleShot(0, this, [this, window] {
        if (window && window->isVisible()) Answer(window);
      });
    }
    return false;
  }

  std::string outcome;
  Moment pressed, answered, shown;

 private:
  static void Click(tc::CDialogWindow* dialog, int id) {
    const auto found = dialog->controls.find(id);
    if (found == dialog->controls.end()) return;
    if (auto* button = dynamic_cast<QAbstractButton*>(found->second)) button->click();
  }

  void Answer(QWidget* window) {
    if (auto* box = dynamic_cast<QMessageBox*>(window)) {
      const std::string text = tc::FromQt(box->text());
      if (text.rfind("Conversion ", 0) == 0) {
        shown = Moment::Now();
        outcome = text;
      } else {
        std::printf("message: %s\n", text.c_str());
      }
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      if (!ok) ok = box->button(QMessageBox::No);
      if (ok) ok->click();
      if (!outcome.empty() && main_) {  // the command ends with this box: Exit closes the program
        QPointer<tc::CDialogWindow> mainWindow = main_;
        QTimer::singleShot(0, this, [mainWindow] {
          if (mainWindow) Click(mainWindow, tc::kIdCancel);
        });
      }
      return;
    }
    auto* dialog = dynamic_cast<tc::CDialogWindow*>(window);
    if (!dialog) return;
    if (!dialog->parentWidget()) {  // the main dialog: one conversion, then Exit
      if (main_) return;
      main_ = dialog;
      pressed = Moment::Now();
      Click(dialog, tc::kIdOk);
      return;
    }
    const auto edit = dialog->controls.find(tc::CChoosePathDlg::kPathEdit);
    if (edit != dialog->controls.end()) {
      if (auto* line = dynamic_cast<QLineEdit*>(edit->second))
        line->setText(tc::ToQt(prompts_++ == 0 ? source_ : target_));
      answered = Moment::Now();
      Click(dialog, tc::kIdOk);
    } else if (dialog->windowTitle() == "Convert Trees???") {
      answered = Moment::Now();
      Click(dialog, trees_ ? tc::kIdOk : tc::kIdCancel);
    }
  }

  std::string source_, target_;
  bool trees_;
  int prompts_ = 0;
  QPointer<tc::CDialogWindow> main_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string program = argc > 1 ? argv[1] : "";
  const bool forward = program == tc::t2toblv2::kProgramName;
  if (argc < 4 || (!forward && program != tc::blv2tot2::kProgramName)) {
    std::fprintf(stderr, "usage: dialog_driver <%s|%s> <source folder> <target folder> [--trees]\n",
                 tc::t2toblv2::kProgramName, tc::blv2tot2::kProgramName);
    return 2;
  }
  const bool trees = argc > 4 && std::string(argv[4]) == "--trees";
  tc::ProvideDialogFont();
  tc::CResourceScript resources;
  std::string error;
  const auto& scripts = forward ? tc::t2toblv2::ResourceScripts() : tc::blv2tot2::ResourceScripts();
  if (!tc::LoadResourceScripts(resources, scripts, &error)) {
    std::fprintf(stderr, "dialog_driver: %s\n", error.c_str());
    return 2;
  }
  CUser user(argv[2], argv[3], trees);
  application.installEventFilter(&user);
  tc::CQtModalHost host;
  const tc::UiContext ui{&resources, &host, forward ? tc::t2toblv2::kProgramName : tc::blv2tot2::kProgramName};
  tc::CIniProfile profile(tc::CIniProfile::PathForProgram(ui.programName));
  if (forward) {
    tc::t2toblv2::CForwardEngine engine;
    tc::t2toblv2::CConvertApp app(ui, profile, engine);
    app.InitInstance();
  } else {
    tc::blv2tot2::CReverseEngine engine;
    tc::blv2tot2::CConvertApp app(ui, profile, engine);
    app.InitInstance({});
  }
  if (user.outcome.empty()) {
    std::fprintf(stderr, "dialog_driver: the program ended without an outcome\n");
    return 1;
  }
  const auto seconds = [](const Moment& from, const Moment& to) {
    return std::chrono::duration<double>(to.wall - from.wall).count();
  };
  std::printf("%s\n", user.outcome.c_str());
  std::printf("%.3f seconds from the convert press (%.3f CPU)\n", seconds(user.pressed, user.shown),
              user.shown.cpu - user.pressed.cpu);
  std::printf("%.3f seconds from the last answer (%.3f CPU)\n", seconds(user.answered, user.shown),
              user.shown.cpu - user.answered.cpu);
  return user.outcome == "Conversion Completed" ? 0 : 1;
}
