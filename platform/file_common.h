// For the file implementations of each system: the texts both systems' CFile use.
#pragma once

#include <string>

namespace tc {

std::string ReadingMessage(const std::string& path);
std::string WritingMessage(const std::string& path);

}  // namespace tc
