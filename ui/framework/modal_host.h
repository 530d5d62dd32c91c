// Where modal dialogs and message boxes run. On screen they run in Qt's modal loops; a test puts
// its own host in place and answers every dialog and message box itself, so no tested code waits
// in a loop that nobody can end.
#pragma once

#include <string>
#include <vector>

namespace tc {

class CDialog;

class IModalHost {
 public:
  virtual ~IModalHost() = default;
  // Runs a created and initialised dialog until it ends; returns the result it ended with.
  virtual int RunModal(CDialog& dialog) = 0;
  // A modal message box with an OK button; owner may be absent.
  virtual void MessageBox(const std::string& text, const std::string& caption, CDialog* owner) = 0;
  // The exclamation sound.
  virtual void Beep() = 0;
  virtual void Pause(int milliseconds) = 0;
};

class CQtModalHost : public IModalHost {
 public:
  int RunModal(CDialog& dialog) override;
  void MessageBox(const std::string& text, const std::string& caption, CDialog* owner) override;
  void Beep() override;
  // Waits while keeping the windows painted.
  void Pause(int milliseconds) override;

 private:
  std::vector<CDialog*> running_;  // innermost last: the owner of a message box without one
};

}  // namespace tc
