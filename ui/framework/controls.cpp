/*
 * Forwards the calls on list, combo and progress handles to the backend's widgets. The platform
 * picks the header, and both backends offer the same member names, so the code below serves
 * either. A handle holds a bare pointer and owns nothing: it must not be used after the dialog's
 * window is destroyed.
 */
#include "ui/framework/controls.h"

#include "platform/text.h"
#ifdef _WIN32
#include "ui/framework/win32_window.h"
#else
#include "ui/framework/dialog_window.h"
#endif

namespace tc {

namespace {

// Serves both widget kinds, as it needs only Count and Item. The whole text must match, and among
// equal items the lowest index wins.
template <typename Widget>
int FindExact(const Widget* widget, const std::string& text) {
  if (!widget) return -1;
  for (int i = 0; i < widget->Count(); ++i)
    if (EqualsNoCase(widget->Item(i), text)) return i;
  return -1;
}

}  // namespace

void CListBox::ResetContent() {
  if (widget_) widget_->Reset();
}
int CListBox::AddString(const std::string& text) { return widget_ ? widget_->Add(text) : -1; }
int CListBox::GetCount() const { return widget_ ? widget_->Count() : 0; }
std::string CListBox::GetText(int index) const { return widget_ ? widget_->Item(index) : std::string(); }
int CListBox::GetCurSel() const { return widget_ ? widget_->Selected() : -1; }
void CListBox::SetCurSel(int index) {
  if (widget_) widget_->Select(index);
}
int CListBox::FindStringExact(const std::string& text) const { return FindExact(widget_, text); }

void CComboBox::ResetContent() {
  if (widget_) widget_->Reset();
}
int CComboBox::AddString(const std::string& text) { return widget_ ? widget_->Add(text) : -1; }
int CComboBox::GetCount() const { return widget_ ? widget_->Count() : 0; }
std::string CComboBox::GetLBText(int index) const { return widget_ ? widget_->Item(index) : std::string(); }
int CComboBox::GetCurSel() const { return widget_ ? widget_->Current() : -1; }
void CComboBox::SetCurSel(int index) {
  if (widget_) widget_->Select(index);
}
int CComboBox::FindStringExact(const std::string& text) const { return FindExact(widget_, text); }
int CComboBox::SelectString(const std::string& text) {
  const int index = FindStringExact(text);
  // Without a match the present selection stays.
  if (index >= 0) SetCurSel(index);
  return index;
}

void CProgressCtrl::SetRange(int lower, int upper) {
  if (widget_) widget_->SetRange(lower, upper);
}
void CProgressCtrl::SetPos(int position) {
  if (widget_) widget_->SetPos(position);
}
void CProgressCtrl::DeltaPos(int delta) {
  // Widened before the addition, so a position near the int limit plus delta cannot overflow;
  // SetPos gets the full sum.
  if (widget_) widget_->SetPos(static_cast<long long>(widget_->position) + delta);
}
void CProgressCtrl::SetStep(int step) {
  if (widget_) widget_->step = step;
}
void CProgressCtrl::StepIt() {
  // Position and step live in the widget, so a handle made afresh for each call carries on from
  // the last one.
  if (widget_) widget_->SetPos(static_cast<long long>(widget_->position) + widget_->step);
}
int CProgressCtrl::GetPos() const { return widget_ ? widget_->position : 0; }
int CProgressCtrl::GetLower() const { return widget_ ? widget_->lower : 0; }
int CProgressCtrl::GetUpper() const { return widget_ ? widget_->upper : 0; }

}  // namespace tc
