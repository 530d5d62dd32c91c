// The file layer's own texts: the files and folders it cannot open, write, change or delete,
// the limits of one run, and the staging, locking and commit of a run's track folder. Texts with
// %-fields are formats for Format(). Kept exactly as the programs have always spelt them (the
// capitals, the trailing line break of the disk-full text), since users and scripts know them.
#pragma once

namespace tc::messages {

inline constexpr char kFailedToOpenForReading[] = "Failed To Open %s For Reading";
inline constexpr char kFailedToOpenForWriting[] = "Failed To Open %s For Writing";
inline constexpr char kFailedToOpen[] = "Failed to open %s";
inline constexpr char kDiskFullWriting[] = "Disk full writing %s\n";
// Files and folders a run refuses or cannot change (%s: the path; the track folder first where
// there are two), and the limits of one run.
inline constexpr char kNotARegularFile[] = "Refused to open %s: it is not a regular file";
inline constexpr char kWriteThroughLink[] = "Refused to write %s: it is a link";
inline constexpr char kWriteNotARegularFile[] = "Refused to write %s: it is not a regular file";
inline constexpr char kTargetHoldsALink[] = "Refused to convert into %s: %s is a link";
inline constexpr char kTargetHoldsAnOddFile[] = "Refused to convert into %s: %s is not a regular file";
inline constexpr char kTargetIsALink[] = "Refused to convert into %s: it is a link";
inline constexpr char kTargetIsNotAFolder[] = "Refused to convert into %s: it is not a folder";
inline constexpr char kFailedToDelete[] = "Failed to delete %s";
inline constexpr char kFailedToChangeAttributes[] = "Failed to change the attributes of %s";
inline constexpr char kTooMuchOutput[] = "Too much output: writing %s goes past what this conversion may write";
inline constexpr char kTooManyOutputFiles[] = "Too many files: creating %s goes past what one conversion may create";
inline constexpr char kTrackIsLocked[] = "The track %s is being converted by another run (lock file %s)";
inline constexpr char kRunOnThisThread[] = "Another conversion is running: %s is not converted";
inline constexpr char kDamagedCommitRecord[] = "Damaged commit record %s";
// Appended to the message of a commit step that failed after the new track was decided.
inline constexpr char kNextRunCompletes[] = "The next conversion of this track completes it.";

}  // namespace tc::messages
