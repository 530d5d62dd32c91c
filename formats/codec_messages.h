// The texts the codecs themselves show the user: the reverse object reader's notes on records it
// reads anyway (the misspelt "Unkown" kept as the program has always shown it), and the archive
// writer's limits. Texts with %-fields are formats for Format().
#pragma once

namespace tc::messages {

inline constexpr char kNotValidT2Code[] = "Not a valid T2 code at %lx";
inline constexpr char kUnkownCode[] = "Unkown code %d";
inline constexpr char kUnknownCode[] = "Unknown code %d";
inline constexpr char kTooManyFiles[] = "Too many files for one archive: %zu";
inline constexpr char kNameTooLong[] = "Name too long for the archive: %s";
inline constexpr char kTooMuchData[] = "Too much data for one archive: %s";

}  // namespace tc::messages
