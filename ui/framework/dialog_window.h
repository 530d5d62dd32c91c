// The Qt widgets behind a dialog and its controls. Internal to the dialog layer: the dialogs use
// CDialog and the control handles only.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/framework/item_texts.h"
#include "ui/framework/resource_script.h"

namespace tc {

class CDialog;

// Text as the dialogs see it: 8-bit strings. Names on disk need not be valid UTF-8, so every
// control keeps the bytes it was given and shows their UTF-8 reading.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

class CDialogWindow : public QDialog {
 public:
  CDialogWindow(CDialog& owner, QWidget* parent);
  std::map<int, QWidget*> controls;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CDialog& owner_;
};

// A static text: the text as given, shown with CR, LF and CR LF as line breaks.
class CStaticWidget : public QLabel {
 public:
  CStaticWidget(QWidget* parent, Qt::Alignment alignment);
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// An edit control that returns the bytes it was given until the user changes its text.
class CEditWidget : public QLineEdit {
 public:
  explicit CEditWidget(QWidget* parent) : QLineEdit(parent) {}
  void SetText(const std::string& text);
  std::string Text() const;

 private:
  std::string given_;
  QString shown_;
};

// A list box that reports a selection change by the user once per click (when the button is
// released) or per key, after the view has finished handling the event, so a handler may refill
// the list.
class CListBoxWidget : public QListWidget, public CItemTexts {
 public:
  // notify: absent for a list that does not report selection changes.
  CListBoxWidget(QWidget* parent, bool sorted, std::function<void()> notify);
  bool Notifies() const { return static_cast<bool>(notify_); }
  void Reset();
  int Add(const std::string& text);
  int Selected() const;
  void Select(int index);  // without a notification

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SelectionChanged();
  std::function<void()> notify_;
  bool pressed_ = false;
  bool changedWhilePressed_ = false;
};

// A combo box: with an edit field and a list (drop-down) or the list alone.
class CComboBoxWidget : public QComboBox, public CItemTexts {
 public:
  CComboBoxWidget(QWidget* parent, bool sorted, bool withEdit, std::function<void()> notify);
  void Reset();
  int Add(const std::string& text);
  int Current() const { return currentIndex(); }
  void Select(int index);  // without a notification
};

// A progress bar with a range of any size (an empty range shows an empty bar, not a busy one)
// and a position clamped to the range.
class CProgressWidget : public QProgressBar {
 public:
  explicit CProgressWidget(QWidget* parent);
  void SetRange(int lower, int upper);
  void SetPos(long long position);
  int lower = 0, upper = 100, position = 0, step = 10;
};

}  // namespace tc
