/*
 * Sorts the parameters into flags and others and passes each, in order, to the virtual ParseParam,
 * where a derived class can take its own flags first.
 */
#include "ui/framework/command_line.h"

#include "platform/paths.h"

namespace tc {

void CCommandLineInfo::ParseParam(const std::string& param, bool isFlag, bool isLast) {
  (void)isLast;
  if (!isFlag && fileName.empty()) fileName = param;
}

namespace {

bool IsFlag(const std::string& param) {
  if (param.empty()) return false;
  if (param[0] == '-') return true;
  if (param[0] != '/') return false;
  // "/PcxPalette" is a flag; "/home/a.pcx" has a second separator and is a path.
  return param.find(kSep, 1) == std::string::npos;
}

}  // namespace

void ParseCommandLine(const std::vector<std::string>& params, CCommandLineInfo& info) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const bool flag = IsFlag(params[i]);
    info.ParseParam(flag ? params[i].substr(1) : params[i], flag, i + 1 == params.size());
  }
}

}  // namespace tc
