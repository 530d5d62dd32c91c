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

#include "ui/framework/resource_script.h"

namespace tc {

class CDialog;

std::wstring ToWide(const std::string& text);
std::string FromWide(const std::wstring& text);
// A window's text.
std::wstring WindowText(HWND hwnd);

// A list box that keeps its items' bytes; a sorted one places a new item after every item that is
// not greater, without regard to case, as the Qt backend does.
class CListBoxWidget {
 public:
  CListBoxWidget(HWND hwnd, bool sorted, bool notifies) : hwnd_(hwnd), sorted_(sorted), notifies_(notifies) {}
  bool Notifies() const { return notifies_; }
  void Reset();
  int Add(const std::string& text);
  int Count() const { return static_cast<int>(items_.size()); }
  std::string Item(int index) const;
  int Selected() const;
  void Select(int index);  // without a notification

 private:
  HWND hwnd_;
  bool sorted_, notifies_;
  std::vector<std::string> items_;
};

class CComboBoxWidget {
 public:
  CComboBoxWidget(HWND hwnd, bool sorted) : hwnd_(hwnd), sorted_(sorted) {}
  void Reset();
  int Add(const std::string& text);
  int Count() const { return static_cast<int>(items_.size()); }
  std::string Item(int index) const;
  int Current() const;
  void Select(int index);  // without a notification

 private:
  HWND hwnd_;
  bool sorted_;
  std::vector<std::string> items_;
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
