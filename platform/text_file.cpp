/*
 * Turns bare LF breaks into CR LF on the way out and strips either form on the way in. Open in
 * Read mode loads the whole file into a buffer, which ReadLine then walks by position without
 * touching the file; WriteString hands each converted text to the file in one call.
 */
#include "platform/text_file.h"

namespace tc {

ByteBuffer CrLfBytes(std::string_view text) {
  ByteBuffer out;
  out.reserve(text.size() + text.size() / 16 + 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

std::vector<std::string> SplitLines(Bytes bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    std::size_t stop = end;
    // The check against pos keeps a blank line from looking at the byte before its own start.
    if (stop > pos && bytes[stop - 1] == '\r') --stop;
    lines.emplace_back(reinterpret_cast<const char*>(bytes.data() + pos), stop - pos);
    // Steps past the LF, so "a\r\nb\n" gives "a" and "b" with no empty third line.
    pos = end < bytes.size() ? end + 1 : end;
  }
  return lines;
}

Status CStdioFile::Open(const std::string& path, Mode mode) {
  content_.clear();
  pos_ = 0;
  const CFile::Mode fileMode = mode == Mode::Read        ? CFile::Mode::Read
                               : mode == Mode::CreateNew ? CFile::Mode::CreateNew
                                                         : CFile::Mode::Write;
  if (Status opened = file_.Open(path, fileMode); !opened) return opened;
  if (mode == Mode::Read) {
    content_.resize(static_cast<std::size_t>(file_.Length()));
    const auto read = file_.Read(content_.data(), content_.size());
    if (!read) {
      content_.clear();
      return read.status();
    }
    // Drops the tail when fewer bytes arrived than Length gave.
    content_.resize(*read);
  }
  return Status::Ok();
}

bool CStdioFile::ReadLine(std::string& line) {
  line.clear();
  if (pos_ >= content_.size()) return false;
  std::size_t end = pos_;
  while (end < content_.size() && content_[end] != '\n') ++end;
  std::size_t stop = end;
  if (stop > pos_ && content_[stop - 1] == '\r') --stop;
  line.assign(reinterpret_cast<const char*>(content_.data() + pos_), stop - pos_);
  pos_ = end < content_.size() ? end + 1 : end;
  return true;
}

Status CStdioFile::WriteString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return file_.Write(out.data(), out.size());
}

// The buffer and position stay, so lines already loaded can still be read.
void CStdioFile::Close() { file_.Close(); }

}  // namespace tc
