// The dialog layer over Win32: a dialog is built from its template as a DLGTEMPLATEEX in memory
// (the system maps the dialog units with the real dialog font), its controls are the system's
// controls found by id, and their notifications arrive as WM_COMMAND.
#include "ui/framework/win32_window.h"
// After <windows.h> and its #undefs, so the members keep their names.
#include "platform/text.h"
#include "ui/framework/dialog.h"
#include "ui/framework/modal_host.h"

namespace tc {

namespace {

// The predefined window classes of a template, by atom.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kListBoxClass = 0x0083;
constexpr WORD kComboBoxClass = 0x0085;

// The system's dialog font; the templates' family names the font the Linux build ships.
constexpr const wchar_t* kDialogFont = L"MS Shell Dlg";

// A static shows CR, LF and CR LF as line breaks; the system breaks lines at CR LF.
std::wstring StaticText(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      shown += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      shown += text[i];
    }
  }
  return ToWide(shown);
}

bool IsStatic(ControlKind kind) { return kind == ControlKind::LeftText || kind == ControlKind::CentreText; }

// Builds a DLGTEMPLATEEX and its items, word by word.
class CTemplateWriter {
 public:
  void Word(WORD w) { words_.push_back(w); }
  void DWord(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const std::wstring& text) {
    for (const wchar_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  void Align() {
    if (words_.size() % 2 != 0) Word(0);
  }
  std::vector<WORD> Take() { return std::move(words_); }

 private:
  std::vector<WORD> words_;
};

DWORD DialogStyle(unsigned styles) {
  DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | DS_CENTER;
  if (styles & kStyleSysMenu) style |= WS_SYSMENU;
  if (styles & kStyleMinimizeBox) style |= WS_MINIMIZEBOX;
  return style;
}

DWORD ControlStyle(const ControlTemplate& c) {
  DWORD style = WS_CHILD;
  if (!(c.styles & kStyleHidden)) style |= WS_VISIBLE;
  if (c.styles & kStyleTabStop) style |= WS_TABSTOP;
  if (c.styles & kStyleBorder) style |= WS_BORDER;
  if (c.styles & kStyleVScroll) style |= WS_VSCROLL;
  switch (c.kind) {
    case ControlKind::PushButton:
      return style | BS_PUSHBUTTON;
    case ControlKind::DefPushButton:
      return style | BS_DEFPUSHBUTTON;
    case ControlKind::AutoCheckBox:
      return style | BS_AUTOCHECKBOX;
    case ControlKind::LeftText:
      return style | SS_LEFT | SS_NOPREFIX;
    case ControlKind::CentreText:
      return style | SS_CENTER | SS_NOPREFIX;
    case ControlKind::ListBox:
      // Sorted by the layer itself, so both backends order the same way.
      return style | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | (c.styles & kStyleNotify ? LBS_NOTIFY : 0);
    case ControlKind::ComboBox:
      return style | CBS_HASSTRINGS | (c.styles & kStyleDropDown ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST);
    case ControlKind::Edit:
      return style | ES_LEFT | ES_AUTOHSCROLL;
    case ControlKind::Icon:
      return style | SS_ICON;
    case ControlKind::Progress:
      return style;
  }
  return style;
}

std::vector<WORD> BuildTemplate(const DialogTemplate& t) {
  CTemplateWriter w;
  w.Word(1);       // dlgVer
  w.Word(0xFFFF);  // signature: the extended template
  w.DWord(0);      // helpID
  w.DWord(0);      // exStyle
  w.DWord(DialogStyle(t.styles));
  w.Word(static_cast<WORD>(t.controls.size()));
  w.Word(0);
  w.Word(0);
  w.Word(static_cast<WORD>(t.width));
  w.Word(static_cast<WORD>(t.height));
  w.Word(0);  // no menu
  w.Word(0);  // the dialog class
  w.Text(ToWide(t.caption));
  w.Word(static_cast<WORD>(t.fontPoints));
  w.Word(FW_NORMAL);
  w.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
  w.Text(kDialogFont);
  for (const ControlTemplate& c : t.controls) {
    w.Align();
    w.DWord(0);  // helpID
    w.DWord(0);  // exStyle
    w.DWord(ControlStyle(c));
    w.Word(static_cast<WORD>(c.rect.x));
    w.Word(static_cast<WORD>(c.rect.y));
    w.Word(static_cast<WORD>(c.rect.width));
    w.Word(static_cast<WORD>(c.rect.height));
    w.DWord(static_cast<DWORD>(c.id));
    switch (c.kind) {
      case ControlKind::PushButton:
      case ControlKind::DefPushButton:
      case ControlKind::AutoCheckBox:
        w.Word(0xFFFF);
        w.Word(kButtonClass);
        break;
      case ControlKind::LeftText:
      case ControlKind::CentreText:
      case ControlKind::Icon:
        w.Word(0xFFFF);
        w.Word(kStaticClass);
        break;
      case ControlKind::ListBox:
        w.Word(0xFFFF);
        w.Word(kListBoxClass);
        break;
      case ControlKind::ComboBox:
        w.Word(0xFFFF);
        w.Word(kComboBoxClass);
        break;
      case ControlKind::Edit:
        w.Word(0xFFFF);
        w.Word(kEditClass);
        break;
      case ControlKind::Progress:
        w.Text(PROGRESS_CLASSW);
        break;
    }
    if (c.kind == ControlKind::Icon) {
      w.Word(0xFFFF);
      w.Word(static_cast<WORD>(c.iconId));
    } else if (IsStatic(c.kind)) {
      w.Text(StaticText(c.text));
    } else {
      w.Text(ToWide(c.text));
    }
    w.Word(0);  // no creation data
  }
  return w.Take();
}

}  // namespace

// --- Texts

std::wstring ToWide(const std::string& text) { return win32::Wide(text); }

std::string FromWide(const std::wstring& text) { return win32::Narrow(text.c_str(), text.size()); }

std::wstring WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return text;
}

// --- Controls

void CItemsWidget::Reset() {
  SendMessageW(hwnd_, messages_.reset, 0, 0);
  Clear();
}

int CItemsWidget::Add(const std::string& text) {
  const int place = Insert(text);
  const std::wstring shown = ToWide(text);
  SendMessageW(hwnd_, messages_.insert, static_cast<WPARAM>(place), reinterpret_cast<LPARAM>(shown.c_str()));
  return place;
}

int CItemsWidget::SelectedIndex() const {
  static_assert(LB_ERR == CB_ERR, "one answer for no selection");
  const LRESULT selected = SendMessageW(hwnd_, messages_.getSelection, 0, 0);
  return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

void CItemsWidget::Select(int index) {
  SendMessageW(hwnd_, messages_.setSelection, static_cast<WPARAM>(Holds(index) ? index : -1), 0);
}

CProgressWidget::CProgressWidget(HWND hwnd) : hwnd_(hwnd) { SetRange(0, 100); }

void CProgressWidget::SetRange(int newLower, int newUpper) {
  lower = newLower;
  upper = newUpper < newLower ? newLower : newUpper;
  SendMessageW(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
  SetPos(position);
}

void CProgressWidget::SetPos(long long newPosition) {
  position = static_cast<int>(newPosition < lower ? lower : newPosition > upper ? upper : newPosition);
  SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// --- CDialogWindow

CDialogWindow::~CDialogWindow() {
  if (hwnd) ::DestroyWindow(hwnd);
  if (bigIcon) DestroyIcon(bigIcon);
  if (smallIcon) DestroyIcon(smallIcon);
}

INT_PTR CALLBACK CDialogWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    return FALSE;  // the layer gives the focus itself
  }
  auto* window = reinterpret_cast<CDialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return window ? window->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR CDialogWindow::Handle(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND: {
      const int id = static_cast<short>(LOWORD(wParam));
      const UINT code = HIWORD(wParam);
      const auto item = items.find(id);
      const ControlKind kind = item == items.end() ? ControlKind::PushButton : item->second.kind;
      if (kind == ControlKind::ListBox) {
        if (code == LBN_SELCHANGE) owner.Notify(id);
      } else if (kind == ControlKind::ComboBox) {
        if (code == CBN_SELCHANGE) owner.Notify(id);
      } else if (code == BN_CLICKED && kind != ControlKind::Edit && !IsStatic(kind)) {
        owner.Command(id);
      }
      return TRUE;
    }
    case WM_SYSCOMMAND: {
      const int command = static_cast<int>(wParam & 0xFFF0);
      if (command == kScClose || command < 0xF000) {
        owner.SysCommand(command == kScClose ? command : static_cast<int>(wParam));
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;  // the system moves, minimises and restores
    }
    case WM_CLOSE:
      owner.SysCommand(kScClose);
      return TRUE;
    default:
      return FALSE;
  }
}

// --- CDialog

void CDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
  if (window_) PostMessageW(window_->hwnd, WM_NULL, 0, 0);  // the modal loop looks again
}

void CDialog::CreateFromTemplate() {
  DestroyWindow();
  systemMenu_.clear();
  if (template_->styles & kStyleMinimizeBox) systemMenu_.push_back({kScMinimize, "Mi&nimize"});
  systemMenu_.push_back({kScClose, "&Close"});

  const std::vector<WORD> words = BuildTemplate(*template_);
  auto window = std::make_unique<CDialogWindow>(*this);
  HWND owner = parent_ && parent_->Window() ? parent_->Window() : nullptr;
  window->hwnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                            owner, CDialogWindow::Procedure, reinterpret_cast<LPARAM>(window.get()));
  if (!window->hwnd) return;
  for (const ControlTemplate& c : template_->controls) {
    if (c.id == -1) continue;
    HWND control = GetDlgItem(window->hwnd, c.id);
    if (!control) continue;
    window->items[c.id] = {control, c.kind};
    switch (c.kind) {
      case ControlKind::ListBox:
        window->lists[c.id] =
            std::make_unique<CListBoxWidget>(control, (c.styles & kStyleSort) != 0, (c.styles & kStyleNotify) != 0);
        break;
      case ControlKind::ComboBox:
        window->combos[c.id] = std::make_unique<CComboBoxWidget>(control, (c.styles & kStyleSort) != 0);
        break;
      case ControlKind::Progress:
        window->bars[c.id] = std::make_unique<CProgressWidget>(control);
        break;
      case ControlKind::Icon:
        break;
      default:
        window->texts[c.id] = {c.text, WindowText(control)};
        break;
    }
  }
  window_ = window.release();
}

void CDialog::DestroyWindow() {
  delete window_;
  window_ = nullptr;
}

void CDialog::Minimize() {
  if (window_) ShowWindow(window_->hwnd, SW_MINIMIZE);
}

void CDialog::AddToWindowMenu(const MenuEntry& entry) {
  if (!window_) return;
  HMENU menu = GetSystemMenu(window_->hwnd, FALSE);
  if (!menu) return;
  if (entry.command == 0)
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  else
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(entry.command), ToWide(entry.text).c_str());
}

NativeWindow CDialog::Window() const { return window_ ? window_->hwnd : nullptr; }

NativeWindow CDialog::Control(int id) const {
  if (!window_) return nullptr;
  const auto item = window_->items.find(id);
  return item == window_->items.end() ? nullptr : item->second.hwnd;
}

bool CDialog::HasItem(int id) const { return Control(id) != nullptr; }

void CDialog::SetWindowText(const std::string& text) {
  if (window_) SetWindowTextW(window_->hwnd, ToWide(text).c_str());
}

std::string CDialog::GetWindowText() const { return window_ ? FromWide(WindowText(window_->hwnd)) : std::string(); }

void CDialog::SetIcon(int iconId, bool big) {
  if (!window_) return;
  const int size = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
  auto icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  if (!icon) return;
  HICON& kept = big ? window_->bigIcon : window_->smallIcon;
  if (kept) DestroyIcon(kept);
  kept = icon;
  SendMessageW(window_->hwnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void CDialog::UpdateWindow() {
  if (!window_) return;
  RedrawWindow(window_->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

std::string CDialog::GetItemText(int id) const {
  HWND control = Control(id);
  if (!control) return std::string();
  if (const auto combo = window_->combos.find(id); combo != window_->combos.end()) {
    const int current = combo->second->Current();
    return current >= 0 ? combo->second->Item(current) : FromWide(WindowText(control));
  }
  const std::wstring shown = WindowText(control);
  const auto given = window_->texts.find(id);
  if (given != window_->texts.end() && given->second.shown == shown) return given->second.bytes;
  return FromWide(shown);
}

void CDialog::SetItemText(int id, const std::string& text) {
  HWND control = Control(id);
  const auto given = window_ ? window_->texts.find(id) : decltype(window_->texts.end()){};
  if (!control || given == window_->texts.end()) return;
  const std::wstring shown = IsStatic(window_->items[id].kind) ? StaticText(text) : ToWide(text);
  SetWindowTextW(control, shown.c_str());
  given->second = {text, WindowText(control)};
}

void CDialog::ShowItem(int id, bool visible) {
  if (HWND control = Control(id)) ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

// The control's own flag, as a hidden dialog's controls count as shown.
bool CDialog::IsItemVisible(int id) const {
  HWND control = Control(id);
  return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CDialog::EnableItem(int id, bool enabled) {
  if (HWND control = Control(id)) EnableWindow(control, enabled ? TRUE : FALSE);
}

bool CDialog::IsItemEnabled(int id) const {
  HWND control = Control(id);
  return control && IsWindowEnabled(control);
}

void CDialog::RepaintItem(int id) {
  if (HWND control = Control(id)) RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

bool CDialog::IsChecked(int id) const {
  HWND control = Control(id);
  return control && window_->items.at(id).kind == ControlKind::AutoCheckBox &&
         SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CDialog::SetChecked(int id, bool checked) {
  HWND control = Control(id);
  if (control && window_->items.at(id).kind == ControlKind::AutoCheckBox)
    SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

CListBox CDialog::ListBox(int id) const {
  if (!window_) return CListBox(nullptr);
  const auto list = window_->lists.find(id);
  return CListBox(list == window_->lists.end() ? nullptr : list->second.get());
}

CComboBox CDialog::ComboBox(int id) const {
  if (!window_) return CComboBox(nullptr);
  const auto combo = window_->combos.find(id);
  return CComboBox(combo == window_->combos.end() ? nullptr : combo->second.get());
}

CProgressCtrl CDialog::ProgressBar(int id) const {
  if (!window_) return CProgressCtrl(nullptr);
  const auto bar = window_->bars.find(id);
  return CProgressCtrl(bar == window_->bars.end() ? nullptr : bar->second.get());
}

bool CDialog::Click(int id) {
  HWND control = Control(id);
  if (!control || !IsItemVisible(id) || !IsWindowEnabled(control)) return false;
  const ControlKind kind = window_->items[id].kind;
  if (kind == ControlKind::AutoCheckBox)
    SetChecked(id, !IsChecked(id));
  else if (kind != ControlKind::PushButton && kind != ControlKind::DefPushButton)
    return false;
  Command(id);
  return true;
}

bool CDialog::SelectItem(int id, int index) {
  if (!window_) return false;
  if (const auto list = window_->lists.find(id); list != window_->lists.end()) {
    if (index < 0 || index >= list->second->Count()) return false;
    list->second->Select(index);
    if (!list->second->Notifies()) return true;
  } else if (const auto combo = window_->combos.find(id); combo != window_->combos.end()) {
    if (index < 0 || index >= combo->second->Count()) return false;
    combo->second->Select(index);
  } else {
    return false;
  }
  Notify(id);
  return true;
}

void CDialog::TypeText(int id, const std::string& text) {
  HWND control = Control(id);
  if (control && window_->items[id].kind == ControlKind::Edit) SetWindowTextW(control, ToWide(text).c_str());
}

// Paint messages only: what was invalidated is drawn now.
void KeepPainted() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace tc
