// The items of a list box or a combo box as the dialogs gave them, in the order the control shows
// them: both backends' widgets keep the bytes (names on disk need not be valid UTF-8) and place a
// sorted control's new items alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tc {

class CItemTexts {
 public:
  explicit CItemTexts(bool sorted) : sorted_(sorted) {}
  int Count() const { return static_cast<int>(items_.size()); }
  bool Holds(int index) const { return index >= 0 && index < Count(); }
  // Empty for an index out of range.
  std::string Item(int index) const { return Holds(index) ? items_[static_cast<std::size_t>(index)] : std::string(); }

 protected:
  // Takes a new item in and returns its place: the end, or in a sorted control the place after
  // every item that is not greater, as the system's sorted lists compare, without regard to case.
  int Insert(const std::string& text) {
    int place = sorted_ ? 0 : Count();
    while (place < Count() && !LessNoCase(text, items_[static_cast<std::size_t>(place)])) ++place;
    items_.insert(items_.begin() + place, text);
    return place;
  }
  void Clear() { items_.clear(); }

 private:
  bool sorted_;
  std::vector<std::string> items_;
};

}  // namespace tc
