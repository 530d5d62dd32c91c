// Dialog units: a horizontal unit is a quarter of the dialog font's average character width, a
// vertical unit an eighth of its height, so a template keeps its proportions with any font.
#pragma once

#include "ui/framework/resource_script.h"

namespace tc {

struct BaseUnits {
  int x = 0;  // average character width in pixels
  int y = 0;  // character height in pixels
};

// a * b / c, rounded half away from zero; 0 when c is 0.
int MulDiv(int a, int b, int c);

// The average character width as the platform's dialogs reckon it: the width of the 52 letters
// "A" to "Z" and "a" to "z", divided by 26, halved and rounded.
int AverageCharWidth(int widthOfAlphabet);

// A rectangle in dialog units, in pixels.
DialogRect MapDialogRect(const DialogRect& rect, BaseUnits units);

}  // namespace tc
