// What one file of a track holds, told by its name and read by the format readers: the view
// behind trackconv list, check and preview.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace tc::cli {

// One property of a member: a number or a text, in the order list prints them.
struct MemberField {
  std::string key;
  std::string text;
  long long number = 0;
  bool isNumber = false;
};

struct MemberInfo {
  std::string name;
  std::uint64_t size = 0;
  // "texture", "object", "sprite", "picture", "line", "text", "setup", "geometry" or "other".
  std::string kind;
  std::vector<MemberField> fields;
  std::string damage;  // empty when the member reads whole
  // Objects: the textures, sprites and objects their records name, as stored.
  std::vector<std::string> textureNames, spriteNames, objectNames;

  void Add(std::string key, long long value) { fields.push_back({std::move(key), {}, value, true}); }
  void Add(std::string key, std::string value) { fields.push_back({std::move(key), std::move(value), 0, false}); }
  const MemberField* Field(const std::string& key) const;
};

MemberInfo DescribeMember(const std::string& name, Bytes bytes);
// The fields as one line of text: "8-bit chunked texture 64x64, 4 levels".
std::string Summary(const MemberInfo& info);

}  // namespace tc::cli
