// The Win32 windows behind a dialog and its controls. Internal to the dialog layer's Win32
// backend: the dialogs use CDialog and the control handles only. Every control keeps the bytes
// of the text it was given (names on disk need not be valid UTF-8) and shows their UTF-8 reading.
#pragma once

#include "platform/win32_text.h"
// <windows.h> names these after the wide calls; the dialog layer has members of the same names.
#undef MessageBox
#undef LoadString
#undef SetWindowText
#undef GetWindowText

#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/framework/item_texts.h"
#include "ui/framework/resource_script.h"

namespace tc {

class CDialog;

std::wstring ToWide(const std::string& text);
std::string FromWide(const std::wstring& text);
// A window's text.
std::wstring WindowText(HWND hwnd);

// A list box or a combo box of the system: the same calls under each one's message names.
class CItemsWidget : public CItemTexts {
 public:
  struct Messages {
    UINT reset, insert, getSelection, setSelection;
  };
  CItemsWidget(HWND hwnd, bool sorted, const Messages& messages)
      : CItemTexts(sorted), hwnd_(hwnd), messages_(messages) {}
  void Reset();
  int Add(const std::string& text);
  void Select(int index);  // without a notification

 protected:
  int SelectedIndex() const;  // -1: none

 private:
  HWND hwnd_;
  Messages messages_;
};

class CListBoxWidget : public CItemsWidget {
 public:
  CListBoxWidget(HWND hwnd, bool sorted, bool notifies)
      : CItemsWidget(hwnd, sorted, {LB_RESETCONTENT, LB_INSERTSTRING, LB_GETCURSEL, LB_SETCURSEL}),
        notifies_(notifies) {}
  bool Notifies() const { return notifies_; }
  int Selected() const { return SelectedIndex(); }

 private:
  bool notifies_;
};

class CComboBoxWidget : public CItemsWidget {
 public:
  CComboBoxWidget(HWND hwnd, bool sorted)
      : CItemsWidget(hwnd, sorted, {CB_RESETCONTENT, CB_INSERTSTRING, CB_GETCURSEL, CB_SETCURSEL}) {}
  int Current() const { return SelectedIndex(); }
};

// The common control's progress bar, with the range, position and step kept beside it.
class CProgressWidget {
 public:
  explicit CProgressWidget(HWND hwnd);
  void SetRange(int lower, int upper);
  void SetPos(long long position);
  int lower = 0, upper = 100, position = 0, step = 10;

 private:
  HWND hwnd_;
};

class CDialogWindow {
 public:
  explicit CDialogWindow(CDialog& owner) : owner(owner) {}
  ~CDialogWindow();
  CDialogWindow(const CDialogWindow&) = delete;
  CDialogWindow& operator=(const CDialogWindow&) = delete;

  // The dialog procedure of every dialog of the layer.
  static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  struct Item {
    HWND hwnd = nullptr;
    ControlKind kind = ControlKind::LeftText;
  };
  // The bytes a control was given and how it shows them: while it shows that, its text is them.
  struct GivenText {
    std::string bytes;
    std::wstring shown;
  };

  CDialog& owner;
  HWND hwnd = nullptr;
  std::map<int, Item> items;
  std::map<int, GivenText> texts;
  std::map<int, std::unique_ptr<CListBoxWidget>> lists;
  std::map<int, std::unique_ptr<CComboBoxWidget>> combos;
  std::map<int, std::unique_ptr<CProgressWidget>> bars;
  HICON bigIcon = nullptr, smallIcon = nullptr;

 private:
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace tc
