// Thin handles on a dialog's list boxes, combo boxes and progress bars, as the dialogs use them.
// A handle on a control that does not exist does nothing and reports empty values.
#pragma once

#include <string>

namespace tc {

class CListBoxWidget;
class CComboBoxWidget;
class CProgressWidget;

class CListBox {
 public:
  explicit CListBox(CListBoxWidget* widget) : widget_(widget) {}
  bool IsValid() const { return widget_ != nullptr; }
  void ResetContent();
  // Adds at the sorted place when the list is sorted, else at the end; returns the index.
  int AddString(const std::string& text);
  int GetCount() const;
  std::string GetText(int index) const;
  int GetCurSel() const;  // -1: none
  void SetCurSel(int index);
  int FindStringExact(const std::string& text) const;  // without regard to case; -1: none

 private:
  CListBoxWidget* widget_;
};

class CComboBox {
 public:
  explicit CComboBox(CComboBoxWidget* widget) : widget_(widget) {}
  bool IsValid() const { return widget_ != nullptr; }
  void ResetContent();
  int AddString(const std::string& text);
  int GetCount() const;
  std::string GetLBText(int index) const;
  int GetCurSel() const;
  void SetCurSel(int index);
  int FindStringExact(const std::string& text) const;
  // Selects the first item equal to text (without regard to case); -1 when there is none.
  int SelectString(const std::string& text);

 private:
  CComboBoxWidget* widget_;
};

// A progress bar: a range, a position clamped to it, and a step.
class CProgressCtrl {
 public:
  explicit CProgressCtrl(CProgressWidget* widget) : widget_(widget) {}
  bool IsValid() const { return widget_ != nullptr; }
  void SetRange(int lower, int upper);
  void SetPos(int position);
  // Moves the position by delta, clamped to the range.
  void DeltaPos(int delta);
  void SetStep(int step);
  void StepIt();
  int GetPos() const;
  int GetLower() const;
  int GetUpper() const;

 private:
  CProgressWidget* widget_;
};

}  // namespace tc
