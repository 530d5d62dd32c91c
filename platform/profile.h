// The application profile: integers and strings by section and key, kept in an INI file named
// after the program in the profile folder (see system.h). A missing file gives the defaults.
#pragma once

#include <map>
#include <string>

namespace tc {

class IProfile {
 public:
  virtual ~IProfile() = default;
  virtual int GetInt(const std::string& section, const std::string& key, int fallback) const = 0;
  virtual std::string GetString(const std::string& section, const std::string& key,
                                const std::string& fallback) const = 0;
  virtual void WriteInt(const std::string& section, const std::string& key, int value) = 0;
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
};

class CIniProfile : public IProfile {
 public:
  // The profile of a program: <config folder>/<programName>.ini.
  static std::string PathForProgram(const std::string& programName);
  explicit CIniProfile(std::string path);

  int GetInt(const std::string& section, const std::string& key, int fallback) const override;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) const override;
  void WriteInt(const std::string& section, const std::string& key, int value) override;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  const std::string& Path() const { return path_; }

 private:
  // Keyed by the lower-cased name (look-ups ignore case, as the platform's profile does); each
  // entry keeps the spelling it was first written with.
  struct Entry {
    std::string name;
    std::string value;
  };
  struct Section {
    std::string name;
    std::map<std::string, Entry> keys;
  };
  using Sections = std::map<std::string, Section>;
  Sections Load() const;
  void Save(const Sections& sections) const;
  std::string path_;
};

}  // namespace tc
