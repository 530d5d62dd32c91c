// The dialogs need a Qt application; the offscreen platform draws without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ui/framework/program_setup.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  tc::ProvideDialogFont();
  tc::EnableThreeDimensionalControls();
  return RUN_ALL_TESTS();
}
