// The dialog templates as shipped, the script reader's handling of damaged scripts, and the
// conversion of dialog units to pixels.
#include "ui/framework/resource_script.h"

#include <gtest/gtest.h>

#include "tests/ui/support/scripted_host.h"
#include "ui/framework/dialog_units.h"

namespace tc::test {
namespace {

// One row of an expected template. An id of -1 marks a control without an id of its own; such rows
// are paired by kind and order in Find, so their order in the table matters when a kind occurs
// more than once.
struct ExpectedControl {
  int id;
  ControlKind kind;
  const char* text;
  DialogRect rect;  // width and height are not checked for icons
  unsigned styles;  // styles that must be set
};

// `program` serves only the trace text of a failure; which script is searched is decided by the
// caller of CheckDialog.
struct ExpectedDialog {
  const char* program;
  int id;
  const char* caption;
  int width, height;
  std::vector<ExpectedControl> controls;
};

// As a mask of zero it makes the style comparison pass for whatever styles the template has, so
// kNone means "not checked" rather than "no styles".
constexpr unsigned kNone = 0;

// Checked against the scripts of both programs, so a change to this dialog must be made for both
// or one of the two checks fails.
const ExpectedDialog kChoosePath{"both",
                                 103,
                                 "Choose Path",
                                 182,
                                 150,
                                 {
                                     {1, ControlKind::DefPushButton, "OK", {125, 7, 50, 14}, kNone},
                                     {2, ControlKind::PushButton, "Cancel", {125, 24, 50, 14}, kNone},
                                     {1000, ControlKind::LeftText, "Directories", {7, 7, 85, 8}, kNone},
                                     {1001, ControlKind::ListBox, "", {7, 19, 88, 59}, kStyleSort | kStyleNotify},
                                     {1004, ControlKind::LeftText, "Drives", {7, 85, 69, 8}, kNone},
                                     {1002, ControlKind::ComboBox, "", {7, 96, 48, 47}, kStyleDropDown | kStyleSort},
                                     {1005, ControlKind::LeftText, "Path name", {7, 118, 86, 8}, kNone},
                                     {1003, ControlKind::Edit, "", {7, 129, 155, 14}, kStyleAutoHScroll},
                                     {1006, ControlKind::LeftText, "", {104, 55, 71, 54}, kNone},
                                 }};

// The batch buttons are not in this table. CheckDialog walks the expected rows and never looks for
// surplus controls in the template, so their absence here raises no failure; they have a test of
// their own.
const ExpectedDialog kForwardMain{
    "t2toblv2",
    102,
    "t2toblv2",
    188,
    170,
    {
        {1, ControlKind::DefPushButton, "Convert T2 TRACK To BLV2", {20, 78, 147, 14}, kNone},
        {2, ControlKind::PushButton, "Exit", {131, 7, 50, 14}, kNone},
        {1015, ControlKind::PushButton, "About", {131, 25, 50, 14}, kNone},
        {-1, ControlKind::Icon, "", {10, 13, 0, 0}, kNone},
        {1001, ControlKind::AutoCheckBox, "4-bit Graphics (Rendition BLV2)", {37, 45, 113, 10}, kNone},
        {1005, ControlKind::AutoCheckBox, "People/Tree Mips", {37, 56, 93, 14}, kNone},
        {1006, ControlKind::LeftText, "", {60, 126, 76, 8}, kNone},
        {1000, ControlKind::Progress, "", {46, 155, 93, 8}, kStyleHidden},
    }};

// The text and the icon without ids are of different kinds, so each is the first of its kind and
// both are found with a count of 0.
const ExpectedDialog kReverseMain{
    "BLV2TOT2",
    102,
    "Blv2toT2",
    240,
    121,
    {
        {1, ControlKind::DefPushButton, "Convert Track", {78, 33, 82, 14}, kNone},
        {2, ControlKind::PushButton, "Exit", {183, 7, 50, 14}, kNone},
        {1001, ControlKind::PushButton, "About...", {183, 26, 50, 14}, kNone},
        {-1, ControlKind::LeftText, "Welcome To BLV2toT2\nConverting BLV2 Tracks to T2", {7, 10, 138, 16}, kNone},
        {-1, ControlKind::Icon, "", {19, 32, 0, 0}, kNone},
        {1004, ControlKind::CentreText, "", {51, 76, 136, 22}, kNone},
        {1000, ControlKind::Progress, "", {48, 105, 136, 10}, kStyleHidden},
    }};

// Controls with id -1 are matched in template order among those of the same kind.
const ControlTemplate* Find(const DialogTemplate& d, const ExpectedControl& e, int& unnamedSeen) {
  if (e.id != -1) return d.FindControl(e.id);
  // `seen` counts matches within this call, while `unnamedSeen` counts those handed out by earlier
  // calls. With unnamedSeen at 1, the first match compares 0 with 1 and is passed over, the second
  // compares 1 with 1 and is returned, and the count becomes 2. The increment comes last in the
  // condition, so controls of other kinds do not advance it.
  int seen = 0;
  for (const auto& c : d.controls)
    if (c.id == -1 && c.kind == e.kind && seen++ == unnamedSeen) {
      ++unnamedSeen;
      return &c;
    }
  return nullptr;
}

// Compares one template with its table. The ASSERTs leave only this function, so a missing dialog
// or control ends the check of this dialog while the calling test carries on with the next table.
void CheckDialog(const CResourceScript& resources, const ExpectedDialog& expected) {
  SCOPED_TRACE(std::string(expected.program) + " template " + std::to_string(expected.id));
  const DialogTemplate* d = resources.FindDialog(expected.id);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, expected.caption);
  EXPECT_EQ(d->width, expected.width);
  EXPECT_EQ(d->height, expected.height);
  // One counter for each control kind, indexed by the enum value; the values of ControlKind must
  // therefore stay below 16.
  int unnamedSeen[16] = {};
  for (const auto& e : expected.controls) {
    SCOPED_TRACE("control " + std::to_string(e.id) + " " + e.text);
    const ControlTemplate* c = Find(*d, e, unnamedSeen[static_cast<int>(e.kind)]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, e.kind);
    EXPECT_EQ(c->text, e.text);
    EXPECT_EQ(c->rect.x, e.rect.x);
    EXPECT_EQ(c->rect.y, e.rect.y);
    // The table holds 0 for the size of an icon, so its size is not compared; the icon it refers
    // to is checked instead, and that is 128 in both programs.
    if (e.kind != ControlKind::Icon) {
      EXPECT_EQ(c->rect.width, e.rect.width);
      EXPECT_EQ(c->rect.height, e.rect.height);
    } else {
      EXPECT_EQ(c->iconId, 128);
    }
    // Tests that the listed styles are present and tolerates others. A row asking for kStyleSort
    // alone would also accept a control with kStyleSort and kStyleNotify.
    EXPECT_EQ(c->styles & e.styles, e.styles);
  }
}

using ShippedTemplates = CDialogTest;

TEST_F(ShippedTemplates, MatchTheDialogTables) {
  CheckDialog(forwardResources, kChoosePath);
  CheckDialog(reverseResources, kChoosePath);
  CheckDialog(forwardResources, kForwardMain);
  CheckDialog(reverseResources, kReverseMain);
}

TEST_F(ShippedTemplates, BatchButtonsAreAHiddenRowLabelledZeroToFour) {
  const DialogTemplate* d = forwardResources.FindDialog(102);
  ASSERT_NE(d, nullptr);
  // The ids skip 1011, so the labels cannot be computed from them: the button at index 4 has id
  // 1012 and must read "4".
  const int ids[] = {1007, 1008, 1009, 1010, 1012};
  int previousX = 0;
  for (int i = 0; i < 5; ++i) {
    const ControlTemplate* c = d->FindControl(ids[i]);
    ASSERT_NE(c, nullptr) << ids[i];
    EXPECT_EQ(c->kind, ControlKind::PushButton);
    EXPECT_EQ(c->text, std::to_string(i));
    EXPECT_TRUE(c->styles & kStyleHidden);
    EXPECT_GE(c->rect.y, 137);
    EXPECT_LE(c->rect.y, 138);
    // previousX is the right edge of the button before, so the row must run from left to right
    // without touching. For the first button it is 0, which demands a left margin.
    EXPECT_GT(c->rect.x, previousX);
    previousX = c->rect.x + c->rect.width;
  }
  // After the loop previousX is the right edge of the last button, which must still lie inside the
  // dialog.
  EXPECT_LE(previousX, d->width);
}

TEST_F(ShippedTemplates, AboutBoxesTreesQuestionStringsAndIcons) {
  struct Case {
    const CResourceScript* resources;
    const char* caption;
    const char* version;
    const char* menuText;
  } cases[] = {
      {&forwardResources, "About t2toblv2", "T2toblv2 Version 1.01c", "&About t2toblv2..."},
      {&reverseResources, "About Blv2toT2", "Blv2toT2 Version 1.1c", "&About Blv2toT2..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    const DialogTemplate* about = c.resources->FindDialog(100);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->caption, c.caption);
    // The flags gather over all controls because the test fixes neither the position nor the id of
    // the icon and the version text.
    bool hasIcon = false, hasVersion = false;
    for (const auto& control : about->controls) {
      hasIcon = hasIcon || (control.kind == ControlKind::Icon && control.iconId == 128);
      hasVersion = hasVersion || control.text == c.version;
    }
    EXPECT_TRUE(hasIcon);
    EXPECT_TRUE(hasVersion);
    ASSERT_NE(about->FindControl(1), nullptr);
    EXPECT_EQ(about->FindControl(1)->text, "OK");
    EXPECT_EQ(c.resources->LoadString(101), c.menuText);
    EXPECT_FALSE(c.resources->IconFile(128).empty());
  }
  // Only the reverse program asks about trees, so looking up the question in the forward scripts
  // must give null.
  EXPECT_EQ(forwardResources.FindDialog(135), nullptr);

  const DialogTemplate* trees = reverseResources.FindDialog(135);
  ASSERT_NE(trees, nullptr);
  EXPECT_EQ(trees->caption, "Convert Trees???");
  ASSERT_NE(trees->FindControl(1), nullptr);
  ASSERT_NE(trees->FindControl(2), nullptr);
  EXPECT_EQ(trees->FindControl(1)->text, "Yes");
  EXPECT_EQ(trees->FindControl(2)->text, "No");
  // The comparison is exact, including the line breaks and the two spaces after "However,".
  const std::string question =
      "Trees can take up a lot of memory in T2\nIf you have Rendition and 16Mb Ram it might be best to say No. "
      "However,  you can always convert again.\n\nTip: At some parts of some tracks trees can cause sudden hits on "
      "frame rate.";
  bool hasQuestion = false, hasIcon = false;
  for (const auto& control : trees->controls) {
    hasQuestion = hasQuestion || control.text == question;
    hasIcon = hasIcon || control.kind == ControlKind::Icon;
  }
  EXPECT_TRUE(hasQuestion);
  EXPECT_TRUE(hasIcon);
}

TEST(ResourceScript, ReadsTemplatesStringsEscapesAndIconsBesideTheScript) {
  CResourceScript script;
  std::string error;
  // The script passes through two levels of escapes: `\\r` in this source is `\r` in the script,
  // which the reader turns into a carriage return, and four backslashes here become two in the
  // script and one in the text. ICON has two forms as well: inside a dialog it places a control,
  // outside it names the picture's file.
  ASSERT_TRUE(
      script.Parse("// a comment\n"
                   "DIALOG 7, 100, 50\n"
                   "STYLE modalframe | minimizebox\n"
                   "CAPTION \"A \\\"quoted\\\" caption\"\n"
                   "FONT 9, \"Some Font\"\n"
                   "BEGIN\n"
                   "  LTEXT \"one\\rtwo\\\\\", 10, 1, 2, 3, 4  // trailing comment\n"
                   "  ICON 5, -1, 8, 9\n"
                   "  LISTBOX 11, 1, 2, 30, 40, sort | notify\n"
                   "END\n"
                   "STRINGTABLE\n"
                   "BEGIN\n"
                   "  12, \"twelve\"\n"
                   "END\n"
                   "ICON 5, \"pic.xpm\"\n",
                   ":/prog/test.dlg", &error))
      << error;
  const DialogTemplate* d = script.FindDialog(7);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, "A \"quoted\" caption");
  EXPECT_EQ(d->fontPoints, 9);
  EXPECT_EQ(d->fontFamily, "Some Font");
  EXPECT_EQ(d->styles, unsigned(kStyleModalFrame | kStyleMinimizeBox));
  ASSERT_EQ(d->controls.size(), 3u);
  EXPECT_EQ(d->controls[0].text, "one\rtwo\\");
  EXPECT_EQ(d->controls[0].rect, (DialogRect{1, 2, 3, 4}));
  EXPECT_EQ(d->controls[1].iconId, 5);
  // An icon control gives only a position in the script, so its width and height read as zero.
  EXPECT_EQ(d->controls[1].rect, (DialogRect{8, 9, 0, 0}));
  EXPECT_EQ(d->controls[2].styles, unsigned(kStyleSort | kStyleNotify));
  EXPECT_EQ(script.LoadString(12), "twelve");
  // An unknown string id gives an empty string, so a caller cannot tell it from a string stored
  // empty.
  EXPECT_EQ(script.LoadString(13), "");
  // The file name is taken relative to the folder of the script: `:/prog/test.dlg` and `pic.xpm`
  // give `:/prog/pic.xpm`.
  EXPECT_EQ(script.IconFile(5), ":/prog/pic.xpm");
}

TEST(ResourceScript, DamagedScriptsAreRefusedWithTheirLineAndKeepNothing) {
  struct Case {
    const char* text;
    const char* message;  // expected in the error
  } cases[] = {
      {"DIALOG 1, 10, 10\nBEGIN\n", "line 3: END missing"},
      {"DIALOG 1, 10\n", "line 1: expected ','"},
      {"DIALOG 1, 10, 10\nBEGIN\n  LTEXT \"open, 1, 1, 1, 1, 1\nEND\n", "line 3: string not closed"},
      {"DIALOG 1, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 1, 1, 1\nEND\n", "line 3: expected ','"},
      {"DIALOG 1, 10, 10\nBEGIN\n  SLIDER 1, 1, 1, 1, 1\nEND\n", "line 3: unknown control 'SLIDER'"},
      {"DIALOG 1, 10, 10\nBEGIN\n  LISTBOX 1, 1, 1, 1, 1, shiny\nEND\n", "line 3: unknown style 'shiny'"},
      {"DIALOG 1, 10, 10\nBEGIN\n  LISTBOX 1, 1, 1, 1, 1\n  EDITTEXT 1, 1, 1, 1, 1\nEND\n",
       "line 4: control id used twice"},
      {"DIALOG 1, 10, 10\nBEGIN\n  EDITTEXT 2, 1, 1, -5, 1\nEND\n", "line 3: bad control position or size"},
      {"DIALOG 1, 10, 10\nBEGIN\n  EDITTEXT 2, 1, 1, 99999999, 1\nEND\n", "line 3: number out of range"},
      {"DIALOG 1, 10, 10\nBEGIN\nEND\nDIALOG 1, 5, 5\n", "line 4: dialog 1 defined twice"},
      {"STRINGTABLE\nBEGIN\n  5 \"x\"\nEND\n", "line 3: expected <id>"},
      {"CAPTION \"x\"\n", "line 1: unknown statement 'CAPTION'"},
      {"DIALOG 1, 10, 10\nFONT 0, \"x\"\n", "line 2: bad font size"},
      {"ICON 3, \"a\\q\"\n", "line 1: unknown escape"},
      {"DIALOG 1, 10, 10 ;\n", "line 1: unexpected character ';'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CResourceScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, "bad.dlg", &error));
    EXPECT_NE(error.find(std::string("bad.dlg ") + c.message), std::string::npos) << error;
    // A refused script leaves nothing behind, not even the parts read before the fault: where
    // dialog 1 is defined twice, the well-formed first definition is gone too.
    EXPECT_EQ(script.FindDialog(1), nullptr);
  }
}

// Scripts add up in one object, and a refused one must not disturb those loaded earlier: the width
// stays 10 from a.dlg and does not become 20.
TEST(ResourceScript, ASecondScriptMayNotRedefineADialog) {
  CResourceScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("DIALOG 3, 10, 10\nBEGIN\nEND\n", "a.dlg", &error)) << error;
  EXPECT_FALSE(script.Parse("DIALOG 3, 20, 20\nBEGIN\nEND\n", "b.dlg", &error));
  EXPECT_EQ(script.FindDialog(3)->width, 10);
}

TEST(DialogUnits, MapToPixelsWithTheFontsBaseUnitsRoundingHalfAway) {
  EXPECT_EQ(AverageCharWidth(353), 7);  // 353 / 26 = 13, (13 + 1) / 2
  // 312 / 26 = 12 and (12 + 1) / 2 = 6, as the integer division drops the half.
  EXPECT_EQ(AverageCharWidth(312), 6);
  // Horizontal values are multiplied by the base width and divided by 4, vertical ones by the base
  // height and divided by 8. Thus 4 by 8 units is exactly one base cell, 7 by 13 pixels in the
  // first case.
  struct Case {
    DialogRect dialogUnits;
    BaseUnits units;
    DialogRect pixels;
  } cases[] = {
      {{4, 8, 4, 8}, {7, 13}, {7, 13, 7, 13}},
      {{125, 7, 50, 14}, {6, 13}, {188, 11, 75, 23}},  // 187.5 and 11.375 and 22.75
      {{1, 1, 2, 4}, {6, 12}, {2, 2, 3, 6}},           // 1.5 rounds up, 1.5 rounds up
      {{0, 0, 0, 0}, {7, 13}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(MapDialogRect(c.dialogUnits, c.units), c.pixels);
  // -1.5 goes to -2, away from zero; plain integer division would give -1.
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);
  // A zero divisor gives 0 instead of a division fault.
  EXPECT_EQ(MulDiv(5, 5, 0), 0);
}

}  // namespace
}  // namespace tc::test
