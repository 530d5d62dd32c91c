/*
 * Loads the resource scripts in the given order, then offers the style and font set-up as
 * independent steps.
 */
#include "ui/framework/program_setup.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QStyleFactory>

#include "ui/framework/dialog_window.h"

namespace tc {

namespace {

constexpr const char* kDialogFontFamily = "DejaVu Sans";
constexpr const char* kDialogFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

bool LoadResourceScripts(CResourceScript& resources, const std::vector<std::string>& files, std::string* error) {
  // The first script that fails ends the loop; those parsed before it stay in resources.
  for (const std::string& name : files) {
    QFile file(ToQt(name));
    if (!file.open(QIODevice::ReadOnly)) {
      if (error) *error = "Cannot read the resource script " + name;
      return false;
    }
    const QByteArray bytes = file.readAll();
    if (!resources.Parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), name, error))
      return false;
  }
  return true;
}

void EnableThreeDimensionalControls() {
  // QApplication takes ownership of the style; create returns null for an unavailable style, and
  // the current one then stays.
  if (QStyle* style = QStyleFactory::create("Fusion")) QApplication::setStyle(style);
}

void ProvideDialogFont() {
  // An installed family wins; otherwise the font file is registered if it exists.
  if (QFontDatabase::families().contains(kDialogFontFamily)) return;
  if (QFile::exists(kDialogFontFile)) QFontDatabase::addApplicationFont(kDialogFontFile);
}

}  // namespace tc
