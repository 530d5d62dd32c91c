/*
 * Turns script text into dialog templates, strings and icon paths, one line at a time.
 * CResourceScript::Parse cuts the text into lines, CLineReader splits a line into tokens, and
 * CScriptParser, a state machine, reads the operands through CStatement. Results collect in maps
 * local to Parse and reach the members only after Finish has confirmed that no block is left open.
 * The first error ends the parse, so the code after a failure need not restore any state.
 */
#include "ui/framework/resource_script.h"

#include <cctype>
#include <optional>

#include "platform/text.h"

// A script holds one statement per line; "//" starts a comment.
//
//   DIALOG <id>, <width>, <height>         followed by CAPTION, FONT, STYLE lines, BEGIN, controls, END
//   CAPTION "<text>"
//   FONT <points>, "<family>"
//   STYLE <style> | <style> ...
//   <KIND> "<text>", <id>, <x>, <y>, <width>, <height> [, <style> | ...]   PUSHBUTTON, DEFPUSHBUTTON,
//                                                                          AUTOCHECKBOX, LTEXT, CTEXT
//   <KIND> <id>, <x>, <y>, <width>, <height> [, <style> | ...]             LISTBOX, COMBOBOX, EDITTEXT,
//                                                                          PROGRESS
//   ICON <icon id>, <id>, <x>, <y> [, <style> | ...]                       inside a dialog
//   STRINGTABLE, BEGIN, <id>, "<text>" lines, END
//   ICON <icon id>, "<file>"                                              outside a dialog
//
// Strings take the escapes \n, \r, \t, \" and \\.

namespace tc {

namespace {

// For a string, text holds the content with its escapes resolved and without the quotes; for a
// number, the characters as written. The number field counts only for Kind::Number.
struct Token {
  enum class Kind { Word, Number, String, Comma, Bar } kind;
  std::string text;
  long number = 0;
};

// Largest magnitude of a number in a script, with either sign.
constexpr long kMaxNumber = 65535;

// Splits one line into tokens. It keeps a view of the line and a pointer to the caller's error
// text, so both must outlive it, and error must not be null.
class CLineReader {
 public:
  CLineReader(std::string_view line, std::string* error) : line_(line), error_(error) {}

  bool Tokenize(std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < line_.size()) {
      const char c = line_[i];
      // Carriage returns count as blanks, so scripts with CR LF line ends read the same as those
      // with LF alone.
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '/' && i + 1 < line_.size() && line_[i + 1] == '/') {
        // Slashes inside a quoted text never reach this test, because ReadString consumes the
        // whole string at once.
        break;
      } else if (c == ',') {
        tokens.push_back({Token::Kind::Comma, ",", 0});
        ++i;
      } else if (c == '|') {
        tokens.push_back({Token::Kind::Bar, "|", 0});
        ++i;
      } else if (c == '"') {
        std::string text;
        // ReadString moves i past the closing quote, so the loop goes on with the character after
        // it.
        if (!ReadString(i, text)) return false;
        tokens.push_back({Token::Kind::String, text, 0});
      } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
        const std::size_t start = i;
        if (c == '-') ++i;
        // A minus sign must be followed directly by a digit; "-" alone or "- 5" is refused.
        if (i >= line_.size() || !std::isdigit(static_cast<unsigned char>(line_[i]))) return Fail("expected a number");
        long value = 0;
        while (i < line_.size() && std::isdigit(static_cast<unsigned char>(line_[i]))) {
          value = value * 10 + (line_[i] - '0');
          // Checking after each digit keeps value from overflowing however long the digit run is:
          // it is at most 65535 before a step and so at most 655359 after it.
          if (value > kMaxNumber) return Fail("number out of range");
          ++i;
        }
        // The character c is still the first one of the number and so tells the sign: "-1" gives
        // the text "-1" and the number -1.
        tokens.push_back({Token::Kind::Number, std::string(line_.substr(start, i - start)), c == '-' ? -value : value});
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        const std::size_t start = i;
        while (i < line_.size() && (std::isalnum(static_cast<unsigned char>(line_[i])) || line_[i] == '_')) ++i;
        // Words keep their case, and keywords and styles are compared exactly, so "begin" does not
        // stand for BEGIN.
        tokens.push_back({Token::Kind::Word, std::string(line_.substr(start, i - start)), 0});
      } else {
        return Fail(std::string("unexpected character '") + c + "'");
      }
    }
    return true;
  }

 private:
  // Expects i at the opening quote and leaves it just past the closing one. On failure the partial
  // text is of no use and the message is set.
  bool ReadString(std::size_t& i, std::string& text) {
    ++i;  // opening quote
    while (i < line_.size()) {
      const char c = line_[i++];
      if (c == '"') return true;
      if (c != '\\') {
        text += c;
        continue;
      }
      // A backslash as the last character of the line has nothing to escape; leaving the loop
      // reports the string as not closed.
      if (i >= line_.size()) break;
      switch (line_[i++]) {
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case '"':
          text += '"';
          break;
        case '\\':
          text += '\\';
          break;
        default:
          return Fail("unknown escape in string");
      }
    }
    return Fail("string not closed");
  }

  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  std::string_view line_;
  std::string* error_;
};

// Reads the tokens of one statement in order.
class CStatement {
 public:
  // Keeps a reference to the tokens, so they must outlive the statement. The first token is taken
  // to be the keyword.
  CStatement(const std::vector<Token>& tokens, std::string* error) : tokens_(tokens), error_(error) {}

  bool AtEnd() const { return pos_ >= tokens_.size(); }
  // Moves on only when the token has the wanted kind; otherwise it records a message and returns
  // nothing. String and Comma follow the same pattern.
  std::optional<long> Number() {
    if (AtEnd() || tokens_[pos_].kind != Token::Kind::Number) return Fail<long>("expected a number");
    return tokens_[pos_++].number;
  }
  std::optional<std::string> String() {
    if (AtEnd() || tokens_[pos_].kind != Token::Kind::String) return Fail<std::string>("expected a quoted text");
    return tokens_[pos_++].text;
  }
  bool Comma() {
    if (AtEnd() || tokens_[pos_].kind != Token::Kind::Comma) return Refuse("expected ','");
    ++pos_;
    return true;
  }
  bool PeekString() const { return !AtEnd() && tokens_[pos_].kind == Token::Kind::String; }
  // Style words separated by "|".
  bool Styles(unsigned& styles) {
    // Words and bars must alternate up to the end of the statement: "sort | border" sets two
    // flags, while "sort |" fails because a word has to follow the bar.
    while (true) {
      if (AtEnd() || tokens_[pos_].kind != Token::Kind::Word) return Refuse("expected a style");
      const unsigned flag = StyleFlag(tokens_[pos_].text);
      // Zero can stand for an unknown word because each flag in the table has a bit set.
      if (flag == 0) return Refuse("unknown style '" + tokens_[pos_].text + "'");
      // Flags are added to those the caller passes in, so several STYLE lines in one dialog add
      // up.
      styles |= flag;
      ++pos_;
      if (AtEnd()) return true;
      if (tokens_[pos_].kind != Token::Kind::Bar) return Refuse("expected '|'");
      ++pos_;
    }
  }
  // Guards against trailing tokens, which would otherwise be ignored silently.
  bool End() {
    if (!AtEnd()) return Refuse("unexpected '" + tokens_[pos_].text + "'");
    return true;
  }

 private:
  static unsigned StyleFlag(const std::string& word) {
    static const std::map<std::string, unsigned> flags = {
        {"hidden", kStyleHidden},           {"sort", kStyleSort},
        {"notify", kStyleNotify},           {"dropdown", kStyleDropDown},
        {"autohscroll", kStyleAutoHScroll}, {"vscroll", kStyleVScroll},
        {"border", kStyleBorder},           {"tabstop", kStyleTabStop},
        {"sysmenu", kStyleSysMenu},         {"minimizebox", kStyleMinimizeBox},
        {"modalframe", kStyleModalFrame},
    };
    const auto f = flags.find(word);
    return f == flags.end() ? 0 : f->second;
  }

  template <typename T>
  std::optional<T> Fail(const std::string& message) {
    Refuse(message);
    return std::nullopt;
  }
  bool Refuse(const std::string& message) {
    // The first message is kept, as it names the place where reading went wrong.
    if (error_->empty()) *error_ = message;
    return false;
  }

  const std::vector<Token>& tokens_;
  std::size_t pos_ = 1;  // after the keyword
  std::string* error_;
};

// Looks up a control keyword. The flag hasText says whether a quoted text comes before the
// numbers; both outputs stay untouched when the word is unknown.
bool ParseControlKind(const std::string& word, ControlKind& kind, bool& hasText) {
  static const std::map<std::string, std::pair<ControlKind, bool>> kinds = {
      {"PUSHBUTTON", {ControlKind::PushButton, true}},     {"DEFPUSHBUTTON", {ControlKind::DefPushButton, true}},
      {"AUTOCHECKBOX", {ControlKind::AutoCheckBox, true}}, {"LTEXT", {ControlKind::LeftText, true}},
      {"CTEXT", {ControlKind::CentreText, true}},          {"LISTBOX", {ControlKind::ListBox, false}},
      {"COMBOBOX", {ControlKind::ComboBox, false}},        {"EDITTEXT", {ControlKind::Edit, false}},
      {"PROGRESS", {ControlKind::Progress, false}},        {"ICON", {ControlKind::Icon, false}},
  };
  const auto k = kinds.find(word);
  if (k == kinds.end()) return false;
  kind = k->second.first;
  hasText = k->second.second;
  return true;
}

// Allows -1, the id shared by controls nobody addresses, but no other negative id.
bool ValidId(long id) { return id >= -1 && id <= kMaxNumber; }
// Serves positions as well as sizes; zero is valid, negative values are not.
bool ValidExtent(long v) { return v >= 0 && v <= 32767; }

// The parser keeps what it read in local tables and hands them over only when the whole script
// is sound.
class CScriptParser {
 public:
  CScriptParser(std::map<int, DialogTemplate>& dialogs, std::map<int, std::string>& strings,
                std::map<int, std::string>& icons, const std::map<int, DialogTemplate>& existingDialogs)
      : dialogs_(dialogs), strings_(strings), icons_(icons), existing_(existingDialogs) {}

  // Takes the tokens of one line and lets the current state decide what they may be. Blank and
  // comment lines give no tokens and pass in every state.
  bool Statement(const std::vector<Token>& tokens, std::string* error) {
    if (tokens.empty()) return true;
    // Must come before the keyword test, since the entries of a string table start with a number.
    if (state_ == State::StringsBody) return StringsBody(tokens, error);
    if (tokens[0].kind != Token::Kind::Word) return Fail(error, "expected a keyword");
    const std::string& word = tokens[0].text;
    CStatement s(tokens, error);
    switch (state_) {
      case State::Top:
        return Top(word, s, error);
      case State::DialogHeader:
        return DialogHeader(word, s, error);
      case State::DialogBody:
        return DialogBody(word, s, error);
      case State::StringsHeader:
        if (word != "BEGIN") return Fail(error, "expected BEGIN");
        state_ = State::StringsBody;
        return s.End();
      // This state has already returned above; the case only completes the switch.
      case State::StringsBody:
        break;
    }
    return false;
  }

  // Called once after the last line. A state other than Top means that a dialog or string table
  // was still open when the text ended.
  bool Finish(std::string* error) {
    if (state_ != State::Top) return Fail(error, "END missing at the end of the script");
    return true;
  }

 private:
  // A dialog goes from Top through DialogHeader and DialogBody back to Top, a string table from
  // Top through StringsHeader and StringsBody back to Top. Blocks do not nest.
  enum class State { Top, DialogHeader, DialogBody, StringsHeader, StringsBody };

  bool Top(const std::string& word, CStatement& s, std::string* error) {
    if (word == "DIALOG") {
      const auto id = s.Number();
      // A plain false is enough here and in the similar checks below, because CStatement has
      // already recorded the message.
      if (!id || !s.Comma()) return false;
      const auto width = s.Number();
      if (!width || !s.Comma()) return false;
      const auto height = s.Number();
      if (!height || !s.End()) return false;
      if (*id <= 0 || !ValidExtent(*width) || !ValidExtent(*height)) return Fail(error, "bad dialog id or size");
      // Looks both in this script and in the scripts parsed earlier, so a dialog id stays unique
      // over the whole set of resources.
      if (dialogs_.count(static_cast<int>(*id)) || existing_.count(static_cast<int>(*id)))
        return Fail(error, "dialog " + std::to_string(*id) + " defined twice");
      // Starts from the defaults, so nothing from the previous dialog, such as its controls or
      // styles, carries over.
      current_ = DialogTemplate{};
      current_.id = static_cast<int>(*id);
      current_.width = static_cast<int>(*width);
      current_.height = static_cast<int>(*height);
      state_ = State::DialogHeader;
      return true;
    }
    if (word == "STRINGTABLE") {
      // The state may change before End has checked the rest of the line, because a failure ends
      // the whole parse. BEGIN is handled the same way.
      state_ = State::StringsHeader;
      return s.End();
    }
    if (word == "ICON") {
      const auto id = s.Number();
      if (!id || !s.Comma()) return false;
      const auto file = s.String();
      if (!file || !s.End()) return false;
      if (*id <= 0 || file->empty()) return Fail(error, "bad icon");
      // A repeated icon id replaces the earlier file, whereas repeated dialog and string ids in a
      // script are errors.
      icons_[static_cast<int>(*id)] = *file;
      return true;
    }
    return Fail(error, "unknown statement '" + word + "'");
  }

  // Header lines may come in any order and may be left out, in which case the template's defaults
  // stay. A repeated CAPTION or FONT replaces the earlier one.
  bool DialogHeader(const std::string& word, CStatement& s, std::string* error) {
    if (word == "CAPTION") {
      const auto caption = s.String();
      if (!caption || !s.End()) return false;
      current_.caption = *caption;
      return true;
    }
    if (word == "FONT") {
      const auto points = s.Number();
      if (!points || !s.Comma()) return false;
      const auto family = s.String();
      if (!family || !s.End()) return false;
      if (*points < 1 || *points > 72) return Fail(error, "bad font size");
      current_.fontPoints = static_cast<int>(*points);
      current_.fontFamily = *family;
      return true;
    }
    if (word == "STYLE") return s.Styles(current_.styles) && s.End();
    if (word == "BEGIN") {
      state_ = State::DialogBody;
      return s.End();
    }
    return Fail(error, "expected CAPTION, FONT, STYLE or BEGIN");
  }

  bool DialogBody(const std::string& word, CStatement& s, std::string* error) {
    if (word == "END") {
      if (!s.End()) return false;
      // The id is read as the key before the assignment moves the template out; current_ must not
      // be used again until the next DIALOG line resets it.
      dialogs_[current_.id] = std::move(current_);
      state_ = State::Top;
      return true;
    }
    // Built up locally and added to the dialog only after all checks. For example, LTEXT "Name",
    // -1, 5, 7, 40, 8 gives the text "Name", the id -1 and the rect {5, 7, 40, 8}.
    ControlTemplate c;
    bool hasText = false;
    if (!ParseControlKind(word, c.kind, hasText)) return Fail(error, "unknown control '" + word + "'");
    if (hasText) {
      const auto text = s.String();
      if (!text || !s.Comma()) return false;
      c.text = *text;
    }
    // An icon names its picture before its own id and has no size: ICON 3, 12, 5, 6 gives iconId
    // 3, id 12 and the rect {5, 6, 0, 0}.
    if (c.kind == ControlKind::Icon) {
      const auto icon = s.Number();
      if (!icon || !s.Comma()) return false;
      c.iconId = static_cast<int>(*icon);
    }
    const auto id = s.Number();
    if (!id || !s.Comma()) return false;
    const auto x = s.Number();
    if (!x || !s.Comma()) return false;
    const auto y = s.Number();
    if (!y) return false;
    long width = 0, height = 0;
    if (c.kind != ControlKind::Icon) {
      if (!s.Comma()) return false;
      const auto w = s.Number();
      if (!w || !s.Comma()) return false;
      const auto h = s.Number();
      if (!h) return false;
      width = *w;
      height = *h;
    }
    // Styles are optional, but a comma after the last number must be followed by at least one.
    if (!s.AtEnd()) {
      if (!s.Comma() || !s.Styles(c.styles)) return false;
    }
    // The ranges are checked while the values are still long, before they are narrowed to int.
    if (!ValidId(*id)) return Fail(error, "bad control id");
    if (!ValidExtent(*x) || !ValidExtent(*y) || !ValidExtent(width) || !ValidExtent(height))
      return Fail(error, "bad control position or size");
    // Any number of controls may share -1; other ids must be unique within the dialog, as
    // FindControl returns the first match.
    if (*id != -1 && current_.FindControl(static_cast<int>(*id))) return Fail(error, "control id used twice");
    c.id = static_cast<int>(*id);
    c.rect = {static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(width), static_cast<int>(height)};
    current_.controls.push_back(std::move(c));
    return true;
  }

  // "<id>, "<text>"" entries up to END.
  bool StringsBody(const std::vector<Token>& tokens, std::string* error) {
    // END must stand alone on its line.
    if (tokens.size() == 1 && tokens[0].kind == Token::Kind::Word && tokens[0].text == "END") {
      state_ = State::Top;
      return true;
    }
    if (tokens.size() != 3 || tokens[0].kind != Token::Kind::Number || tokens[1].kind != Token::Kind::Comma ||
        tokens[2].kind != Token::Kind::String)
      return Fail(error, "expected <id>, \"<text>\" or END");
    // Compares only with the strings of this script, not with those of scripts parsed earlier.
    if (strings_.count(static_cast<int>(tokens[0].number))) return Fail(error, "string id used twice");
    strings_[static_cast<int>(tokens[0].number)] = tokens[2].text;
    return true;
  }

  static bool Fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
  }

  std::map<int, DialogTemplate>& dialogs_;
  std::map<int, std::string>& strings_;
  std::map<int, std::string>& icons_;
  // The dialogs of earlier scripts, used only to refuse duplicate ids.
  const std::map<int, DialogTemplate>& existing_;
  State state_ = State::Top;
  // The dialog being read; it enters dialogs_ when its END line arrives.
  DialogTemplate current_;
};

}  // namespace

// The pointer refers into the controls vector and is valid only until that vector changes or the
// template goes away.
const ControlTemplate* DialogTemplate::FindControl(int controlId) const {
  for (const auto& c : controls)
    if (c.id == controlId) return &c;
  return nullptr;
}

bool CResourceScript::Parse(std::string_view text, const std::string& sourceName, std::string* error) {
  std::map<int, DialogTemplate> dialogs;
  std::map<int, std::string> strings, icons;
  // The parser writes into the local maps by reference; dialogs_ is only read until the script has
  // proved sound.
  CScriptParser parser(dialogs, strings, icons, dialogs_);
  std::string message;
  int lineNumber = 0;
  std::size_t start = 0;
  bool ok = true;
  // The comparison includes text.size(), so a text ending in a newline yields one more, empty
  // line: "a\n" counts as two. The last line sets start to size + 1, which ends the loop.
  while (ok && start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    std::vector<Token> tokens;
    CLineReader reader(text.substr(start, end - start), &message);
    ok = reader.Tokenize(tokens);
    if (ok) ok = parser.Statement(tokens, &message);
    start = end + 1;
  }
  // An unfinished block is reported with the number of the last line counted.
  if (ok && !parser.Finish(&message)) ok = false;
  if (!ok) {
    if (error) *error = sourceName + " line " + std::to_string(lineNumber) + ": " + message;
    return false;
  }
  // Icon files lie beside the script that names them.
  const std::string folder = sourceName.substr(0, sourceName.find_last_of('/') + 1);
  // The source ":/app/main.dlg" and the file "a.ico" give ":/app/a.ico". Without a slash, npos + 1
  // wraps to 0 and the folder is empty. An icon id known from an earlier script is overwritten.
  for (auto& [id, file] : icons) icons_[id] = folder + file;
  // No dialog id can clash here, since the parser refused duplicates. For strings, merge keeps the
  // entry that is already there.
  dialogs_.merge(dialogs);
  strings_.merge(strings);
  return true;
}

// The pointer stays valid while further scripts are parsed, because map nodes do not move and
// Parse never removes or replaces a dialog.
const DialogTemplate* CResourceScript::FindDialog(int id) const {
  const auto d = dialogs_.find(id);
  return d == dialogs_.end() ? nullptr : &d->second;
}

// A string stored as empty cannot be told from a missing id.
std::string CResourceScript::LoadString(int id) const {
  const auto s = strings_.find(id);
  return s == strings_.end() ? std::string() : s->second;
}

std::string CResourceScript::IconFile(int id) const {
  const auto i = icons_.find(id);
  return i == icons_.end() ? std::string() : i->second;
}

}  // namespace tc
