/*
 * Reading takes the whole file into memory on opening, and lines are then cut from that buffer;
 * writing goes to the file directly.
 */
#include "platform/text_file.h"

namespace tc {

bool CStdioFile::Open(const std::string& path, Mode mode) {
  content_.clear();
  pos_ = 0;
  const CFile::Mode fileMode = mode == Mode::Read        ? CFile::Mode::Read
                               : mode == Mode::CreateNew ? CFile::Mode::CreateNew
                                                         : CFile::Mode::Write;
  if (!file_.Open(path, fileMode)) return false;
  if (mode == Mode::Read) {
    content_.resize(static_cast<std::size_t>(file_.Length()));
    // Shrunk to the count read, so a short read leaves no zero bytes behind as text.
    content_.resize(file_.Read(content_.data(), content_.size()));
  }
  return true;
}

bool CStdioFile::ReadLine(std::string& line) {
  line.clear();
  if (pos_ >= content_.size()) return false;
  std::size_t end = pos_;
  while (end < content_.size() && content_[end] != '\n') ++end;
  std::size_t stop = end;
  // For "ab\r\ncd", end is 3, stop drops to 2 and the next line starts at 4. The check against
  // pos_ keeps an empty line from looking at the byte before it.
  if (stop > pos_ && content_[stop - 1] == '\r') --stop;
  line.assign(reinterpret_cast<const char*>(content_.data() + pos_), stop - pos_);
  pos_ = end < content_.size() ? end + 1 : end;
  return true;
}

void CStdioFile::WriteString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  file_.Write(out.data(), out.size());
}

void CStdioFile::Close() { file_.Close(); }

}  // namespace tc
