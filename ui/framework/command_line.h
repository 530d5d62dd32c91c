// The program's command line as the platform's standard parser reads it: every parameter in
// order, flags introduced by "-" or "/" handed over without that character, the first other
// parameter kept as the file name. A program extends it by overriding ParseParam.
#pragma once

#include <string>
#include <vector>

namespace tc {

class CCommandLineInfo {
 public:
  virtual ~CCommandLineInfo() = default;
  virtual void ParseParam(const std::string& param, bool isFlag, bool isLast);
  std::string fileName;
};

// Parameters only, without the program's name. On this platform a "/" also begins every
// absolute path, so a parameter that holds a further separator after its "/" is a path, not a
// flag.
void ParseCommandLine(const std::vector<std::string>& params, CCommandLineInfo& info);

}  // namespace tc
