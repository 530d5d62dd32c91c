// Every fixed text a conversion run shows the user, in one table; the file layer's own texts come
// with it from platform/messages.h. Texts with %-fields are formats for Format(); the others are
// shown as they stand or with a path appended where noted.
#pragma once

#include "platform/messages.h"

namespace tc::messages {

// Texts the programs have always shown, kept exactly as they spell them (capitals, the
// "Converting..." line of the reverse program's dialog with its coffee), since users and scripts
// know them by these words.
inline constexpr char kConversionCompleted[] = "Conversion Completed";
inline constexpr char kConversionFailed[] = "Conversion Failed";
inline constexpr char kConverting[] = "Converting...";
inline constexpr char kConvertingWithCoffee[] = "Converting...\rNow is a good time to make a coffee";
inline constexpr char kPatching[] = "Patching...";
inline constexpr char kFailedToFindResource[] = "Failed to find resource %u";
inline constexpr char kTrackAlreadyInCalendar[] = "Track already in Calendar";

// Our own texts, for what the programs left unsaid.
// The last line of a run the user stopped.
inline constexpr char kConversionCancelled[] = "Conversion Cancelled";
inline constexpr char kNotEnoughMemory[] = "Not enough memory to convert %s";
inline constexpr char kNoTrackFolderName[] = "No track folder name in %s";
inline constexpr char kTargetIsSource[] = "The target track folder %s is the source track folder";
inline constexpr char kDamagedArchive[] = "Damaged track archive %s: %s";
inline constexpr char kEntryNamesAPath[] = "entry %zu (%s) names a path, not a file";
// The patch installer's temporary folder for rebuilding a track archive (%s) could not be made.
inline constexpr char kNoTemporaryFolder[] = "No temporary folder to rebuild %s in";
// Files and folders a run refuses (%s: the path; the track folder first where there are two).
inline constexpr char kCalendarFileIsALink[] = "Refused to use %s: it is a link";
inline constexpr char kCalendarFileIsAFolder[] = "Refused to use %s: it is a folder";
inline constexpr char kTargetInsideSource[] = "The target track folder %s lies inside the source track folder %s";
inline constexpr char kSourceInsideTarget[] = "The source track folder %s lies inside the target track folder %s";
// A member its reader or writer refused (%s: the member, then the reason); the run fails.
inline constexpr char kCannotConvertMember[] = "Cannot convert %s: %s";
// The same member when the run was asked to leave refused members out and go on.
inline constexpr char kLeftOutMember[] = "Left out %s: %s";
// The last line of such a run when members were left out (%zu: how many).
inline constexpr char kCompletedLeavingOutOne[] = "Conversion Completed, 1 damaged member left out";
inline constexpr char kCompletedLeavingOut[] = "Conversion Completed, %zu damaged members left out";
// The limits of what one run may write (%s: the file that goes past them).
inline constexpr char kTooMuchOutput[] = "Too much output: writing %s goes past what this conversion may write";
inline constexpr char kTooManyOutputFiles[] = "Too many files: creating %s goes past what one conversion may create";
// The staging, locking and commit of a run's track folder (%s: the path; the track folder first
// where there are two).
inline constexpr char kTargetHoldsALink[] = "Refused to convert into %s: %s is a link";
inline constexpr char kTargetHoldsAnOddFile[] = "Refused to convert into %s: %s is not a regular file";
inline constexpr char kTargetIsALink[] = "Refused to convert into %s: it is a link";
inline constexpr char kTargetIsNotAFolder[] = "Refused to convert into %s: it is not a folder";
inline constexpr char kTrackIsLocked[] = "The track %s is being converted by another run (lock file %s)";
inline constexpr char kDamagedCommitRecord[] = "Damaged commit record %s";
inline constexpr char kGameFileNewerThanCommit[] =
    "%s changed after the commit of %s was recorded: it is kept as it is, without that track's entry. "
    "Convert the track again to enter it.";
// Appended to the message of a commit step that failed after the new track was decided.
inline constexpr char kNextRunCompletes[] = "The next conversion of this track completes it.";
// A verbose run's line for every note of the readers (%s: the note's kind, then its text).
inline constexpr char kVerboseNote[] = "%s: %s";

}  // namespace tc::messages
