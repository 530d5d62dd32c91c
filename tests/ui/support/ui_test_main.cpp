// The dialogs' test main: on Linux a Qt application around GoogleTest (the offscreen platform
// draws without a display); on Windows the common controls are registered and the dialogs run in
// the system's own loops.
#include <gtest/gtest.h>

#include <cstdlib>

#ifndef _WIN32
#include <QApplication>
#endif

#include "ui/framework/program_setup.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
  tc::EnableThreeDimensionalControls();
  return RUN_ALL_TESTS();
#else
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  tc::ProvideDialogFont();
  tc::EnableThreeDimensionalControls();
  return RUN_ALL_TESTS();
#endif
}
