// The file layer's own texts: the files and folders it cannot open, write, change or delete.
// Texts with %-fields are formats for Format(). Kept exactly as the programs have always spelt
// them (the capitals, the trailing line break of the disk-full text), since users and scripts know
// them.
#pragma once

namespace tc::messages {

inline constexpr char kFailedToOpenForReading[] = "Failed To Open %s For Reading";
inline constexpr char kFailedToOpenForWriting[] = "Failed To Open %s For Writing";
inline constexpr char kFailedToOpen[] = "Failed to open %s";
inline constexpr char kDiskFullWriting[] = "Disk full writing %s\n";
// Files and folders refused or that cannot be changed (%s: the path).
inline constexpr char kNotARegularFile[] = "Refused to open %s: it is not a regular file";
inline constexpr char kWriteThroughLink[] = "Refused to write %s: it is a link";
inline constexpr char kWriteNotARegularFile[] = "Refused to write %s: it is not a regular file";
inline constexpr char kFailedToDelete[] = "Failed to delete %s";
inline constexpr char kFailedToChangeAttributes[] = "Failed to change the attributes of %s";

}  // namespace tc::messages
