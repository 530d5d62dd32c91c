// Every fixed text the converters show the user, in one table. Texts with %-fields are formats
// for Format(); the others are shown as they stand or with a path appended where noted.
#pragma once

namespace tc::messages {

// Texts the programs have always shown, kept exactly as they spell them (capitals, the trailing
// line break of the disk-full text, the misspelt "Unkown" of the reverse object reader), since
// users and scripts know them by these words.
inline constexpr char kConversionCompleted[] = "Conversion Completed";
inline constexpr char kConversionFailed[] = "Conversion Failed";
inline constexpr char kConverting[] = "Converting...";
inline constexpr char kConvertingWithCoffee[] = "Converting...\rNow is a good time to make a coffee";
inline constexpr char kPatching[] = "Patching...";
inline constexpr char kFailedToOpenForReading[] = "Failed To Open %s For Reading";
inline constexpr char kFailedToOpenForWriting[] = "Failed To Open %s For Writing";
inline constexpr char kFailedToOpen[] = "Failed to open %s";
inline constexpr char kDiskFullWriting[] = "Disk full writing %s\n";
inline constexpr char kFailedToFindResource[] = "Failed to find resource %u";
inline constexpr char kNotValidT2Code[] = "Not a valid T2 code at %lx";
inline constexpr char kUnkownCode[] = "Unkown code %d";
inline constexpr char kUnknownCode[] = "Unknown code %d";
inline constexpr char kTrackAlreadyInCalendar[] = "Track already in Calendar";

// Our own texts, for what the programs left unsaid.
inline constexpr char kNotEnoughMemory[] = "Not enough memory to convert %s";
inline constexpr char kNoTrackFolderName[] = "No track folder name in %s";
inline constexpr char kTargetIsSource[] = "The target track folder %s is the source track folder";
inline constexpr char kDamagedArchive[] = "Damaged track archive %s: %s";
inline constexpr char kEntryNamesAPath[] = "entry %zu (%s) names a path, not a file";
inline constexpr char kTooManyFiles[] = "Too many files for one archive: %zu";
inline constexpr char kNameTooLong[] = "Name too long for the archive: %s";
inline constexpr char kTooMuchData[] = "Too much data for one archive: %s";
// Files and folders a run refuses or cannot change (%s: the path; the track folder first where
// there are two), and the limits of one run.
inline constexpr char kNotARegularFile[] = "Refused to open %s: it is not a regular file";
inline constexpr char kWriteThroughLink[] = "Refused to write %s: it is a link";
inline constexpr char kWriteNotARegularFile[] = "Refused to write %s: it is not a regular file";
inline constexpr char kCalendarFileIsALink[] = "Refused to use %s: it is a link";
inline constexpr char kTargetHoldsALink[] = "Refused to convert into %s: %s is a link";
inline constexpr char kTargetHoldsAnOddFile[] = "Refused to convert into %s: %s is not a regular file";
inline constexpr char kTargetIsALink[] = "Refused to convert into %s: it is a link";
inline constexpr char kTargetIsNotAFolder[] = "Refused to convert into %s: it is not a folder";
inline constexpr char kFailedToDelete[] = "Failed to delete %s";
inline constexpr char kFailedToChangeAttributes[] = "Failed to change the attributes of %s";
inline constexpr char kTooMuchOutput[] = "Too much output: writing %s goes past what this conversion may write";
inline constexpr char kTooManyOutputFiles[] = "Too many files: creating %s goes past what one conversion may create";
inline constexpr char kTargetInsideSource[] = "The target track folder %s lies inside the source track folder %s";
inline constexpr char kSourceInsideTarget[] = "The source track folder %s lies inside the target track folder %s";
inline constexpr char kTrackIsLocked[] = "The track %s is being converted by another run (lock file %s)";
inline constexpr char kRunOnThisThread[] = "Another conversion is running: %s is not converted";
inline constexpr char kDamagedCommitRecord[] = "Damaged commit record %s";
// Appended to the message of a commit step that failed after the new track was decided.
inline constexpr char kNextRunCompletes[] = "The next conversion of this track completes it.";
// A member its reader or writer refused (%s: the member, then the reason); the run fails.
inline constexpr char kCannotConvertMember[] = "Cannot convert %s: %s";
// The same member when the run was asked to leave refused members out and go on.
inline constexpr char kLeftOutMember[] = "Left out %s: %s";
// The last line of such a run when members were left out (%zu: how many).
inline constexpr char kCompletedLeavingOutOne[] = "Conversion Completed, 1 damaged member left out";
inline constexpr char kCompletedLeavingOut[] = "Conversion Completed, %zu damaged members left out";
// A verbose run's line for every note of the readers (%s: the note's kind, then its text).
inline constexpr char kVerboseNote[] = "%s: %s";

}  // namespace tc::messages
