/*
 * Puts the dialogs of both programs on show one after another and hands each to a capture
 * callback, with no user and no conversion. The work hangs on CGalleryHost: DoModal ends up in its
 * RunModal, which prepares the dialog, captures it and closes it at once. Next must be called
 * before each DoModal, because it sets the picture's name and preparation. SaveGalleryScreenshots
 * wraps this with resource loading, a temporary work folder and the writing of the PNG files.
 */
#include "ui/tools/dialog_gallery.h"

#include <cstdio>
#include <vector>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/convert_dlg.h"
#include "ui/blv2tot2/trees_dlg.h"
#include "ui/common/about_dlg.h"
#include "ui/common/choose_path_dlg.h"
#include "ui/common/convert_dlg_base.h"
#include "ui/framework/modal_host.h"
#include "ui/framework/program_setup.h"
#include "ui/framework/worker_run.h"
#include "ui/t2toblv2/convert_app.h"
#include "ui/t2toblv2/convert_dlg.h"

namespace tc {

namespace {

// Runs each dialog only as long as it takes to prepare and capture it.
class CGalleryHost : public IModalHost {
 public:
  // Keeps a reference only, so the callback must outlive the host.
  explicit CGalleryHost(const GalleryCapture& capture) : capture_(capture) {}
  // Both values stay until the next call. The empty default matters: it clears the previous
  // preparation, without which "t2toblv2-batch" would still be drawn as a running conversion.
  void Next(std::string name, std::function<void(CDialog&)> prepare = {}) {
    name_ = std::move(name);
    prepare_ = std::move(prepare);
  }
  // Preparation comes before the capture so that its changes are in the picture. The dialog always
  // ends as cancelled, so a caller never takes it as accepted.
  int RunModal(CDialog& dialog) override {
    if (prepare_) prepare_(dialog);
    capture_(dialog, name_);
    ++captured;
    dialog.EndDialog(kIdCancel);
    return kIdCancel;
  }
  void MessageBox(const std::string&, const std::string&, CDialog*) override {}
  bool AskYesNo(const std::string&, const std::string&, CDialog*) override { return false; }
  void Beep() override {}
  void Pause(int) override {}
  void RunWorkerLoop(CWorkerRun&) override {}  // the gallery starts no run
  int captured = 0;

 private:
  const GalleryCapture& capture_;
  std::string name_;
  std::function<void(CDialog&)> prepare_;
};

// The gallery never converts.
class CIdleForwardEngine : public t2toblv2::IForwardEngine {
 public:
  // Exists because the dialog's constructor needs an engine reference.
  bool Run(const ForwardOptions&, ConverterServices) override { return false; }
};

class CIdleReverseEngine : public blv2tot2::IReverseEngine {
 public:
  bool Run(const ReverseOptions&, ConverterServices) override { return false; }
};

// Grows the path one character at a time and creates each missing level at a '/' or at the end.
// For /tmp/w/cars these are /tmp/, /tmp/w/ and /tmp/w/cars; the size test skips the lone root "/".
// Only '/' counts as a separator.
void MakeFolder(const std::string& path) {
  std::string partial;
  for (std::size_t i = 0; i < path.size(); ++i) {
    partial += path[i];
    if ((path[i] == '/' || i + 1 == path.size()) && partial.size() > 1 && !FolderExists(partial)) CreateFolder(partial);
  }
}

// An empty file the dialog looks for; without it the picture shows the dialog finding nothing.
void Touch(const std::string& path) { (void)WriteWholeFile(path, Bytes()); }

// A run as the dialog shows it: the status and the bar, Exit reading Cancel, the rest resting.
void ShowRun(CDialog& d, int statusId, int barId, const std::string& status, int done, int of,
             const std::vector<int>& resting) {
  d.SetItemText(statusId, status);
  d.ShowItem(barId, true);
  // The range is set before the position, so that 37 is placed on a scale of 0 to 100 and not on
  // whatever range the bar had.
  d.ProgressBar(barId).SetRange(0, of);
  d.ProgressBar(barId).SetPos(done);
  d.SetItemText(kIdCancel, kCancelButtonText);
  // The caller names the controls because the two dialogs differ: the forward one also has two
  // check boxes to disable.
  for (const int id : resting) d.EnableItem(id, false);
}

// Removes a folder of our own with everything below it.
void RemoveTree(const std::string& folder) {
  // Contents go first, as a folder must be empty before it can be removed. The recursion relies on
  // FindFiles leaving out "." and "..", which would lead it back into the same folder or above it.
  for (const FoundFile& f : FindFiles(folder, "*")) {
    const std::string path = WithTrailingSep(folder) + f.name;
    if (f.isFolder)
      RemoveTree(path);
    else
      DeleteFile(path);
  }
  RemoveFolder(folder);
}

}  // namespace

int ShowDialogGallery(const CResourceScript& forwardResources, const CResourceScript& reverseResources,
                      const std::string& workFolder, const GalleryCapture& capture) {
  CGalleryHost host(capture);
  const UiContext forward{&forwardResources, &host, t2toblv2::kProgramName};
  const UiContext reverse{&reverseResources, &host, blv2tot2::kProgramName};
  // A profile inside the work folder keeps the user's own settings out of the pictures and
  // unchanged.
  CIniProfile profile(workFolder + "/gallery.ini");
  CIdleForwardEngine forwardEngine;
  CIdleReverseEngine reverseEngine;

  {
    t2toblv2::CConvertDlg dlg(forward, profile, forwardEngine);
    host.Next("t2toblv2");
    dlg.DoModal();
    // One dialog object is shown three times, so this value also carries into the batch picture.
    dlg.renditionOption = 1;
    host.Next("t2toblv2-converting", [](CDialog& d) {
      using Dlg = t2toblv2::CConvertDlg;
      ShowRun(d, Dlg::kStatus, Dlg::kProgress, "Converting...", 37, 100,
              {kIdOk, Dlg::kRendition, Dlg::kPeople, Dlg::kAbout});
    });
    dlg.DoModal();
    // Written only now, so the first two pictures lack the batch buttons; the dialog reads the
    // value when it is initialised, hence before the next DoModal.
    profile.WriteInt("Options", "Multi", 1);
    host.Next("t2toblv2-batch");
    dlg.DoModal();
  }
  {
    // Only passed to the dialog, and declared before it so that it is destroyed after it.
    blv2tot2::CConvertApp app(reverse, profile, reverseEngine);
    blv2tot2::CConvertDlg dlg(reverse, profile, reverseEngine, app);
    host.Next("blv2tot2");
    dlg.DoModal();
    host.Next("blv2tot2-converting", [](CDialog& d) {
      ShowRun(d, blv2tot2::CConvertDlg::kStatus, blv2tot2::CConvertDlg::kProgress,
              "Converting...\rNow is a good time to make a coffee", 61, 100, {kIdOk, blv2tot2::CConvertDlg::kAbout});
    });
    dlg.DoModal();
  }
  {
    const std::string game = workFolder + "/Belvane";
    // MakeFolder creates the levels between as well, so "/tracks/corbel" also yields "/tracks".
    for (const char* folder : {"/tracks/corbel", "/tracks/fenby", "/cars", "/sound"}) MakeFolder(game + folder);
    // Must exist before the prompt is shown, as it is the file the pattern below looks for.
    Touch(game + "/belvane.exe");
    CChoosePathDlg dlg(forward, Flavour::Forward, nullptr);
    dlg.prompt = "Give directory of BLV2";
    dlg.path = game;
    dlg.pattern = "belvane.exe";
    dlg.foundText = "Belvane Directory Found";
    host.Next("choose-path");
    dlg.DoModal();
  }
  {
    blv2tot2::CTreesDlg trees(reverse, nullptr);
    host.Next("trees");
    trees.DoModal();
    CAboutDlg forwardAbout(forward, nullptr);
    host.Next("about-t2toblv2");
    forwardAbout.DoModal();
    CAboutDlg reverseAbout(reverse, nullptr);
    host.Next("about-blv2tot2");
    reverseAbout.DoModal();
  }
  // Nine when every dialog above reached the host: three forward, two reverse, one path prompt,
  // the trees question and two About boxes.
  return host.captured;
}

int SaveGalleryScreenshots(const std::string& folder, const std::string& prefix, const GalleryShot& shoot) {
  CResourceScript forward, reverse;
  std::string error;
  if (!LoadResourceScripts(forward, t2toblv2::ResourceScripts(), &error) ||
      !LoadResourceScripts(reverse, blv2tot2::ResourceScripts(), &error)) {
    std::fprintf(stderr, "ui_screenshots: %s\n", error.c_str());
    return 1;
  }
  // Made after the scripts have loaded, so the early return above leaves no folder behind.
  const std::string work = MakeTempFolder("screens");
  int failed = 0;
  const int shown = ShowDialogGallery(forward, reverse, work, [&](CDialog& dialog, const std::string& name) {
    const std::string path = WithTrailingSep(folder) + prefix + name + ".png";
    // A picture that cannot be written is counted and the gallery goes on, so one run reports
    // every failure.
    if (!shoot(dialog, path)) {
      std::fprintf(stderr, "ui_screenshots: could not write %s\n", path.c_str());
      ++failed;
    } else {
      std::printf("%s\n", path.c_str());
    }
  });
  // The gallery's profile and dialogs are already destroyed here, so none of them still uses the
  // folder.
  RemoveTree(work);
  // Zero needs at least one picture as well as no failure; a gallery that showed nothing counts as
  // failed.
  return failed == 0 && shown > 0 ? 0 : 1;
}

}  // namespace tc
