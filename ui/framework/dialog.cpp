// What every backend's dialog shares: the modal run, data exchange, the message map, and what a
// user does through the controls. The window and its controls are the backend's (dialog_qt.cpp,
// dialog_win32.cpp).
#include "ui/framework/dialog.h"

#include "platform/text.h"
#include "ui/framework/folder_listing.h"
#include "ui/framework/modal_host.h"

namespace tc {

// Any non-zero value checks the box, but saving writes 1 or 0: a member holding 5 comes back as 1.
void ExchangeCheck(CDataExchange& dx, int id, int& value) {
  if (dx.saveAndValidate)
    value = dx.dialog.IsChecked(id) ? 1 : 0;
  else
    dx.dialog.SetChecked(id, value != 0);
}

CDialog::CDialog(const UiContext& ui, int templateId, CDialog* parent)
    : ui_(ui), templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() { DestroyWindow(); }

// Runs one dialog from creation to destruction. The state is reset on each call, so the same
// object can be run again. Since the window is gone on return, callers read results from members,
// not from controls.
int CDialog::DoModal() {
  // Without a host there is nothing to show a message with, so this failure is silent, unlike a
  // missing template.
  if (!ui_.host) return -1;
  template_ = ui_.resources ? ui_.resources->FindDialog(templateId_) : nullptr;
  if (!template_) {
    ui_.host->MessageBox(Format("Dialog template %d is missing", templateId_), ui_.programName, parent_);
    return -1;
  }
  CreateFromTemplate();
  // Must precede OnInitDialog, which may itself call EndDialog.
  ended_ = false;
  result_ = kIdCancel;
  OnInitDialog();
  // If OnInitDialog already ended the dialog, the modal loop is skipped and its result is used.
  const int result = ended_ ? result_ : ui_.host->RunModal(*this);
  DestroyWindow();
  return result;
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return true;
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::DoDataExchange(CDataExchange&) {}

void CDialog::OnOK() {
  // The controls are read while the window still exists; DoModal destroys it after EndDialog.
  UpdateData(true);
  EndDialog(kIdOk);
}

void CDialog::OnCancel() { EndDialog(kIdCancel); }

void CDialog::OnSysCommand(int command) {
  if (command == kScClose)
    Command(kIdCancel);
  else if (command == kScMinimize)
    Minimize();
}

// One handler per id: a later registration replaces the earlier one.
void CDialog::OnClicked(int id, std::function<void()> handler) { clickHandlers_[id] = std::move(handler); }

void CDialog::OnSelChange(int id, std::function<void()> handler) { selChangeHandlers_[id] = std::move(handler); }

void CDialog::Command(int id) {
  // A disabled control sends nothing; Escape is Cancel whatever the button shows.
  if (id != kIdCancel && HasItem(id) && !IsItemEnabled(id)) return;
  // A registered handler takes precedence over OnOK and OnCancel. An id with neither is dropped.
  const auto handler = clickHandlers_.find(id);
  if (handler != clickHandlers_.end())
    handler->second();
  else if (id == kIdOk)
    OnOK();
  else if (id == kIdCancel)
    OnCancel();
}

void CDialog::Notify(int id) {
  const auto handler = selChangeHandlers_.find(id);
  if (handler != selChangeHandlers_.end()) handler->second();
}

std::string CDialog::LoadString(int id) const { return ui_.resources ? ui_.resources->LoadString(id) : std::string(); }

void CDialog::DirList(int listId, const std::string& pathSpec) {
  CListBox list = ListBox(listId);
  list.ResetContent();
  for (const std::string& entry : FolderListEntries(pathSpec)) list.AddString(entry);
}

void CDialog::DirListDrives(int comboId) {
  CComboBox combo = ComboBox(comboId);
  combo.ResetContent();
  for (const std::string& entry : DriveListEntries()) combo.AddString(entry);
}

void CDialog::AppendSystemMenu(int command, const std::string& text) {
  // An empty text forces command 0, the mark of a separator, whatever command was passed.
  systemMenu_.push_back({text.empty() ? 0 : command, text});
  AddToWindowMenu(systemMenu_.back());
}

bool CDialog::SelectItem(int id, const std::string& text) {
  const CListBox list = ListBox(id);
  // ListBox gives an empty handle when the id is not a list, and then the id is tried as a combo
  // box. A text that is not found yields -1, which the index overload refuses.
  if (list.IsValid()) return SelectItem(id, list.FindStringExact(text));
  return SelectItem(id, ComboBox(id).FindStringExact(text));
}

void CDialog::SysCommand(int command) { OnSysCommand(command); }

void CDialog::MessageBox(const std::string& text) {
  if (ui_.host) ui_.host->MessageBox(text, ui_.programName, this);
}

// Without a host the answer is No.
bool CDialog::AskYesNo(const std::string& text) { return ui_.host && ui_.host->AskYesNo(text, ui_.programName, this); }

}  // namespace tc
