#include "platform/profile.h"

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tc {

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Section and key names compare without regard to case, as the platform's profile does.
std::string Key(const std::string& s) { return ToLower(s); }

}  // namespace

std::string CIniProfile::PathForProgram(const std::string& programName) {
  return WithTrailingSep(ProfileFolder()) + programName + ".ini";
}

CIniProfile::CIniProfile(std::string path) : path_(std::move(path)) {}

CIniProfile::Sections CIniProfile::Load() const {
  Sections sections;
  CStdioFile f;
  // An unreadable profile gives the defaults.
  if (!f.Open(path_, CStdioFile::Mode::Read)) return sections;
  std::string line, section;
  while (f.ReadLine(line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      const std::string name = t.substr(1, t.size() - 2);
      section = Key(name);
      if (sections[section].name.empty()) sections[section].name = name;
      continue;
    }
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(t.substr(0, eq));
    auto& entry = sections[section].keys[Key(key)];
    if (entry.name.empty()) entry.name = key;
    entry.value = Trim(t.substr(eq + 1));
  }
  return sections;
}

void CIniProfile::Save(const Sections& sections) const {
  const std::string folder = FolderPart(path_);
  if (!folder.empty() && !FolderExists(folder)) {
    // Create the config folder (one level at a time) so the first save of a new user works.
    std::string partial;
    for (std::size_t i = 0; i < folder.size(); ++i) {
      partial += folder[i];
      if (IsSep(folder[i]) && partial.size() > RootLength(folder) && !FolderExists(partial)) CreateFolder(partial);
    }
  }
  // A settings file kept as a link (to a dotfiles folder, say) is written where it points: the
  // file layer itself never writes through a link. A profile that cannot be saved is left as the
  // write left it; the conversion is not affected.
  CStdioFile f;
  if (!f.Open(PhysicalPath(path_), CStdioFile::Mode::Write)) return;
  std::string text;
  for (const auto& [id, section] : sections) {
    text += "[" + section.name + "]\n";
    for (const auto& [keyId, entry] : section.keys) text += entry.name + "=" + entry.value + "\n";
  }
  (void)f.WriteString(text);
  f.Close();
}

int CIniProfile::GetInt(const std::string& section, const std::string& key, int fallback) const {
  const auto sections = Load();
  const auto s = sections.find(Key(section));
  if (s == sections.end()) return fallback;
  const auto k = s->second.keys.find(Key(key));
  if (k == s->second.keys.end()) return fallback;
  return static_cast<int>(ParseLong(k->second.value));
}

std::string CIniProfile::GetString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const {
  const auto sections = Load();
  const auto s = sections.find(Key(section));
  if (s == sections.end()) return fallback;
  const auto k = s->second.keys.find(Key(key));
  return k == s->second.keys.end() ? fallback : k->second.value;
}

void CIniProfile::WriteInt(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void CIniProfile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  auto sections = Load();
  auto& s = sections[Key(section)];
  if (s.name.empty()) s.name = section;
  auto& entry = s.keys[Key(key)];
  if (entry.name.empty()) entry.name = key;
  entry.value = value;
  Save(sections);
}

}  // namespace tc
