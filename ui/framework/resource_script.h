// The programs' dialog resources: dialog templates (controls, ids, texts, styles and positions in
// dialog units), the string table and the icon files, read from the resource scripts kept in
// resources/ui/. The reader is plain C++ so the templates can be checked without a display.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

enum class ControlKind {
  PushButton,
  DefPushButton,
  AutoCheckBox,
  LeftText,    // static, left-aligned, words wrapped
  CentreText,  // static, centred, words wrapped
  ListBox,
  ComboBox,
  Edit,
  Icon,
  Progress,
};

// Control and dialog styles, as flags.
enum Style : unsigned {
  kStyleHidden = 1u << 0,       // created invisible
  kStyleSort = 1u << 1,         // list and combo boxes keep their items sorted
  kStyleNotify = 1u << 2,       // list box reports selection changes
  kStyleDropDown = 1u << 3,     // combo box with an edit field and a drop-down list
  kStyleAutoHScroll = 1u << 4,  // edit scrolls horizontally (every edit does on this platform)
  kStyleVScroll = 1u << 5,
  kStyleBorder = 1u << 6,
  kStyleTabStop = 1u << 7,
  kStyleSysMenu = 1u << 8,      // dialog: has a system menu
  kStyleMinimizeBox = 1u << 9,  // dialog: can be minimised
  kStyleModalFrame = 1u << 10,  // dialog: a dialog frame (every dialog has one on this platform)
};

struct DialogRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DialogRect&) const = default;
};

struct ControlTemplate {
  ControlKind kind = ControlKind::LeftText;
  int id = -1;  // -1: a control nobody addresses
  std::string text;
  int iconId = 0;   // ControlKind::Icon
  DialogRect rect;  // dialog units
  unsigned styles = 0;
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int width = 0, height = 0;  // dialog units
  int fontPoints = 8;
  std::string fontFamily;
  unsigned styles = 0;
  std::vector<ControlTemplate> controls;

  const ControlTemplate* FindControl(int controlId) const;
};

class CResourceScript {
 public:
  // Adds the templates, strings and icons of one script; false with a message naming the source
  // and line when the text is damaged (nothing of that script is kept then).
  bool Parse(std::string_view text, const std::string& sourceName, std::string* error);

  const DialogTemplate* FindDialog(int id) const;
  // The string with the id; empty when there is none.
  std::string LoadString(int id) const;
  // The file of the icon with the id, beside the script that names it; empty when there is none.
  std::string IconFile(int id) const;

 private:
  std::map<int, DialogTemplate> dialogs_;
  std::map<int, std::string> strings_;
  std::map<int, std::string> icons_;
};

}  // namespace tc
