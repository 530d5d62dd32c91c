// Draws every dialog into a PNG under the build folder (ui-renders/) so a person can look at the
// layout, and checks what a picture can show: the size of the window, controls inside it, text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>

#include "tests/ui/support/scripted_host.h"
#include "ui/tools/dialog_gallery.h"

namespace tc::test {
namespace {

// Pixels much darker than the dialog's face: text, frames, the icon.
int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
  return dark;
}

using DialogPictures = CDialogTest;

TEST_F(DialogPictures, EveryDialogIsDrawnWithItsControlsInsideTheWindow) {
  const std::string folder = TC_UI_RENDER_DIR;
  std::filesystem::create_directories(folder);
  std::vector<std::string> names;
  const int captured =
      ShowDialogGallery(forwardResources, reverseResources, disk.path(), [&](CDialog& dialog, const std::string& name) {
        SCOPED_TRACE(name);
        names.push_back(name);
        QWidget* window = dialog.Window();
        ASSERT_NE(window, nullptr);
        window->show();
        QCoreApplication::processEvents();
        QImage image(window->size(), QImage::Format_ARGB32);
        image.setDevicePixelRatio(1.0);
        window->render(&image);
        window->hide();
        EXPECT_TRUE(image.save(QString::fromStdString(folder + "/" + name + ".png")));
        EXPECT_EQ(image.size(), window->size());
        EXPECT_GT(DarkPixels(image), 200);  // the texts were drawn
        for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          if (control->isHidden()) continue;
          EXPECT_TRUE(window->rect().contains(control->geometry())) << control->metaObject()->className();
        }
      });
  EXPECT_EQ(captured, 9);
  EXPECT_EQ(names, (std::vector<std::string>{"t2toblv2", "t2toblv2-converting", "t2toblv2-batch", "blv2tot2",
                                             "blv2tot2-converting", "choose-path", "trees", "about-t2toblv2",
                                             "about-blv2tot2"}));
}

}  // namespace
}  // namespace tc::test
