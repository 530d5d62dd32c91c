// Modal dialogs built from the templates of the resource scripts: controls addressed by id, the
// notifications the dialogs handle (button clicks, list and combo selection changes), control
// data exchange, message boxes, the system menu and icons. The window behind a dialog (Qt on
// Linux, Win32 on Windows) exists only while DoModal runs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/framework/controls.h"
#include "ui/framework/resource_script.h"

#ifdef _WIN32
struct HWND__;
#else
class QWidget;
#endif

namespace tc {

// A dialog's window or one of its controls, as the backend knows it.
#ifdef _WIN32
using NativeWindow = HWND__*;
#else
using NativeWindow = QWidget*;
#endif

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
// Standard system-menu commands; the low four bits of a command are reserved by the system.
inline constexpr int kScMinimize = 0xF020;
inline constexpr int kScClose = 0xF060;

class CDialog;
class CDialogWindow;
class IModalHost;

// What every dialog of a program shares: its resources, the host that runs modal dialogs and
// message boxes, and the program's name (the caption of its message boxes).
struct UiContext {
  const CResourceScript* resources = nullptr;
  IModalHost* host = nullptr;
  std::string programName;
};

class CDataExchange {
 public:
  CDataExchange(CDialog& dialog, bool saveAndValidate) : dialog(dialog), saveAndValidate(saveAndValidate) {}
  CDialog& dialog;
  const bool saveAndValidate;  // true: controls into members; false: members into controls
};

// Exchanges a check box's state with an integer member (0 or 1).
void ExchangeCheck(CDataExchange& dx, int id, int& value);

struct MenuEntry {
  int command = 0;  // 0: separator
  std::string text;
};

class CDialog {
 public:
  CDialog(const UiContext& ui, int templateId, CDialog* parent = nullptr);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Creates the window from the template, initialises it and runs it until EndDialog; returns
  // the result given to EndDialog, or -1 when the template is missing.
  int DoModal();
  void EndDialog(int result);
  bool IsEnded() const { return ended_; }
  int Result() const { return result_; }
  bool UpdateData(bool saveAndValidate);

  int TemplateId() const { return templateId_; }
  IModalHost* Host() const { return ui_.host; }
  NativeWindow Window() const;
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  // The big (title bar, task switcher) or small icon; on this platform one window icon serves both.
  void SetIcon(int iconId, bool big);
  // Repaints the whole dialog at once.
  void UpdateWindow();

  // Controls by id. A missing id gives an empty control whose operations do nothing.
  std::string GetItemText(int id) const;
  void SetItemText(int id, const std::string& text);
  void ShowItem(int id, bool visible);
  bool IsItemVisible(int id) const;
  // A disabled control shows greyed and takes no clicks.
  void EnableItem(int id, bool enabled);
  bool IsItemEnabled(int id) const;
  void RepaintItem(int id);
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);
  CListBox ListBox(int id) const;
  CComboBox ComboBox(int id) const;
  CProgressCtrl ProgressBar(int id) const;

  // Fills list `listId` with the sub-folders of `pathSpec` (a folder, a separator, a pattern).
  void DirList(int listId, const std::string& pathSpec);
  // Fills combo `comboId` with the drives.
  void DirListDrives(int comboId);

  // Entries of the window menu; an empty text appends a separator.
  void AppendSystemMenu(int command, const std::string& text);
  const std::vector<MenuEntry>& SystemMenu() const { return systemMenu_; }

  // What a user does. The tests and the screenshot tool drive the dialogs through these.
  // Click: a visible, enabled button or check box; false when there is none to click.
  bool Click(int id);
  // Selects an item of a list or combo box and sends the selection-change notification.
  bool SelectItem(int id, int index);
  bool SelectItem(int id, const std::string& text);
  // Replaces the text of an edit control as if typed.
  void TypeText(int id, const std::string& text);
  // A command of the window menu.
  void SysCommand(int command);
  // A message box owned by this dialog.
  void MessageBox(const std::string& text);
  // A question owned by this dialog; true for Yes.
  bool AskYesNo(const std::string& text);

 protected:
  // Called after the window and its controls exist; loads the members into the controls.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(CDataExchange& dx);
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnSysCommand(int command);

  // The message map: handlers for a button's click and a list's or combo's selection change.
  void OnClicked(int id, std::function<void()> handler);
  void OnSelChange(int id, std::function<void()> handler);

  const UiContext& Ui() const { return ui_; }
  std::string LoadString(int id) const;

 private:
  friend class CDialogWindow;
  void CreateFromTemplate();
  void DestroyWindow();
  void Command(int id);
  void Notify(int id);
  NativeWindow Control(int id) const;
  bool HasItem(int id) const;
  void Minimize();
  // Shows an entry appended to SystemMenu() in the window's own menu, where it has one.
  void AddToWindowMenu(const MenuEntry& entry);

  UiContext ui_;
  int templateId_;
  const DialogTemplate* template_ = nullptr;
  CDialog* parent_;
  CDialogWindow* window_ = nullptr;
  std::map<int, std::function<void()>> clickHandlers_;
  std::map<int, std::function<void()>> selChangeHandlers_;
  std::vector<MenuEntry> systemMenu_;
  bool ended_ = false;
  int result_ = kIdCancel;
};

// Processes pending paint and window-system events, but no user input, so a repaint asked for
// now shows at once. A close request that arrives meanwhile is ignored.
void KeepPainted();

}  // namespace tc
