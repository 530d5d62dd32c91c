// Test doubles of the user services: they record every message, beep, pause and progress call.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

namespace tc::test {

class RecordingNotifier : public INotifier {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void Beep() override { ++beeps; }
  void Pause(int ms) override { pauses.push_back(ms); }
  std::vector<std::string> messages;
  int beeps = 0;
  std::vector<int> pauses;
};

class RecordingProgress : public IProgressSink {
 public:
  void SetRange(int count) override { ranges.push_back(count); }
  void Advance(int n) override { advanced += n; }
  std::vector<int> ranges;
  int advanced = 0;
};

// A fresh temporary folder, removed with everything in it when the object goes away.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // path() + separator + relative, with the relative part's "/" turned into the system's
  // separator, so expected paths read like those the code builds.
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Writes a file (creating the folders above it); returns the path.
std::string WriteTestFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::string WriteTestFile(const std::string& path, const std::string& text);
std::vector<unsigned char> ReadTestFile(const std::string& path);
bool TestFileExists(const std::string& path);

}  // namespace tc::test
