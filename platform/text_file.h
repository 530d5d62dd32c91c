// Text files in text mode, line by line. On disk every line ends with CR LF, as the games
// expect; reading accepts CR LF or LF and returns each line without its break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/file.h"

namespace tc {

// The same two rules for text held in memory: the bytes of the text with every "\n" turned into
// CR LF, and the lines of bytes without their breaks (CR LF or LF; a last line without a break
// counts, an empty text has no lines).
ByteBuffer CrLfBytes(std::string_view text);
std::vector<std::string> SplitLines(Bytes bytes);

class CStdioFile {
 public:
  // Write creates or truncates; CreateNew creates a file that is not there yet (temporary files).
  enum class Mode { Read, Write, CreateNew };

  // CFile::Open's results; a file to read is read whole at once.
  Status Open(const std::string& path, Mode mode);
  bool IsOpen() const { return file_.IsOpen(); }
  // The next line without its break; false at the end of the file.
  bool ReadLine(std::string& line);
  // Writes the text with every "\n" turned into CR LF.
  Status WriteString(std::string_view text);
  void Close();

 private:
  CFile file_;
  ByteBuffer content_;
  std::size_t pos_ = 0;
};

}  // namespace tc
