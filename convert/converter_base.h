// Base of both converters: the run's folders and names, the loaded source archive, the output
// list of files to pack, and the operations on embedded default files and outputs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "convert/run_files.h"
#include "formats/diagnostics.h"
#include "formats/flavour.h"
#include "formats/object_run.h"
#include "formats/track_archive.h"
#include "platform/bytes.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/user.h"

namespace tc {

// What a converter receives from its caller, so a test can run a whole conversion and read every
// message it showed.
struct ConverterServices {
  INotifier* notifier = nullptr;
  const ResourceTable* resources = nullptr;
  IProfile* profile = nullptr;  // may be absent
  CRunFiles* files = nullptr;   // may be absent: the files as they are (DirectFiles)
};

// Thrown on the run's thread at the next member once the user has stopped the run: the whole run is
// abandoned, and RunSteps ends it without a message.
struct RunCancelled {};

// One step of a conversion. A step that returns false has shown why, and the run ends there; a
// step without a result always lets the run go on.
class ConversionStep {
 public:
  template <class Step>
  ConversionStep(Step step) {  // NOLINT: a list of lambdas reads as the list of steps
    if constexpr (std::is_void_v<std::invoke_result_t<Step&>>)
      run_ = [step]() mutable {
        step();
        return true;
      };
    else
      run_ = std::move(step);
  }
  bool operator()() const { return run_(); }

 private:
  std::function<bool()> run_;
};

class CConverterBase : public IObjectSources {
 public:
  CConverterBase(Flavour flavour, ConverterServices services);
  // Frees the archive and deletes every output still listed, as DeleteOutputs does; outside a
  // completed run nothing is left to report a failure to.
  virtual ~CConverterBase();
  // Deletes every output from the disk, in list order (a held one is there only when a file of
  // its name was there before), and empties the list: the first failure, once all were tried.
  Status DeleteOutputs();
  CConverterBase(const CConverterBase&) = delete;
  CConverterBase& operator=(const CConverterBase&) = delete;

  // The embedded file with the id; shows "Failed to find resource %u" when there is none.
  std::optional<Bytes> FindEmbeddedData(std::uint32_t id);
  bool WriteEmbeddedFile(std::uint32_t id, const std::string& name, bool registerOutput);
  // registerOutput false: keep-existing mode (an existing file of the track folder is left alone,
  // else the file is written there and stays; one that cannot be created is shown, false, and the
  // caller ends the run). true: the file becomes an output (AddOutput).
  bool WriteOutputFile(const std::string& name, Bytes bytes, bool registerOutput);
  bool ExtractEntry(std::size_t entryIndex, bool registerOutput);
  // A file the run made for the new archive (name: its file name in the target track folder),
  // held by the run and packed in the order the outputs were added; an output of the same name
  // (without regard to case) is replaced in place. Never written to the track folder. Holding
  // cannot fail; past the memory held outputs may take, a spill file that cannot be written ends
  // the run (FileError).
  void AddOutput(const std::string& name, ByteBuffer&& bytes);
  // A file written into the track folder for the new archive, packed from there in its turn; it
  // is deleted from the disk when the run ends.
  void RegisterOutput(const std::string& path);
  bool IsRegistered(const std::string& path) const;
  // Takes a path (compared without regard to case) off the output list again.
  void UnregisterOutput(const std::string& path);
  // Writes a file that stays in the track folder, and keeps its bytes for ReadOutput. A file that
  // cannot be created or written ends the run (see WriteStepFile).
  void KeepFile(const std::string& path, ByteBuffer bytes);
  // A file as the run has made it: an output held for the new archive (until packing), a file
  // the run kept, else the file on the disk; nothing when there is none or it cannot be opened.
  std::optional<ByteBuffer> ReadOutput(const std::string& path);
  bool OutputExists(const std::string& path);
  // Changes a file as ReadOutput finds it, in place: `edit` returns whether it changed it. A file
  // on the disk is written again (KeepFile) when changed.
  void EditOutput(const std::string& path, const std::function<bool(ByteBuffer&)>& edit);
  // entryValues[first entry whose name begins with lower(name, up to 8 characters) + ".p"] = value.
  void SetEntryValue(const std::string& name, std::int32_t value);
  std::int32_t EntryValue(std::size_t index) const;
  // Releases the source archive (nothing reads it afterwards), then packs the outputs in list order:
  // the directory, then each member from where it lies, written as one file through Files().
  // The held outputs are released once written.
  bool PackOutputs();
  // Loads the source archive and sizes entryValues so that every entry index has a slot.
  CTrackArchive::LoadResult LoadArchive(const std::string& path, CDiagnostics* notes = nullptr);
  // LoadArchive with the drivers' messages: "Failed To Open <path> For Reading", or a damaged
  // archive (a count, size, offset or name that does not fit the file, or a member name that is a
  // path rather than a file name) refused with what is wrong with it.
  bool OpenSourceArchive(const std::string& path);
  // After the folders are derived: false, with a message, when the given source folder names no
  // track, or when the target track folder is the source folder (its loose outputs are deleted
  // after packing and its archive may have the source archive's name, which would destroy the
  // source track).
  bool CheckRunFolders(const std::string& givenSourceFolder);

  // A member that its reader or writer refused (damaged, or of a kind no writer accepts): the
  // user is told which and why. Unless skipDamaged, the run then fails before packing; with it,
  // the member is left out and the run goes on.
  void RefuseMember(const std::string& member, const std::string& reason,
                    std::optional<std::uint64_t> offset = std::nullopt);
  // RefuseMember with the reason its reader or writer gave (`fallback` when they left none),
  // after their other notes have joined the run's.
  void RefuseMember(const std::string& member, const CDiagnostics& readerNotes, const std::string& fallback);
  // The notes of a member's reader join the run's (what a verbose run prints).
  void TakeNotes(const CDiagnostics& readerNotes) { diagnostics.Append(readerNotes); }
  // A member's output file that could not be created: shown with the path, and the run fails
  // before packing whatever skipDamaged says (the member is not damaged; the disk is).
  void FailOutput(const std::string& path);
  // False when a member was refused without skipDamaged or an output failed: the run ends there.
  bool MembersAccepted() const { return !outputFailed_ && (skipDamaged || RefusedCount() == 0); }
  std::size_t RefusedCount() const { return diagnostics.Count(DiagnosticNote::Kind::Refused); }

  // What the object reader and writers read of the run.
  const std::string& TrackName() const override { return trackName; }
  const CTrackArchive& Members() const override { return archive; }
  std::optional<std::int32_t> RecordedSpriteWidth(const std::string& member) const override;
  void ShowMessage(const std::string& text) { Notifier().ShowMessage(text); }

  // Every file the conversion reads or writes goes through this view of the run.
  CRunFiles& Files() const { return services_.files ? *services_.files : DirectFiles(); }
  // The run wrapper hands the converter the run's view before the run starts.
  void UseFiles(CRunFiles& files) { services_.files = &files; }
  // How many threads the member loops may use (RunOptions::threads, handed down by the run
  // wrapper; 0: the machine's cores, at most 8).
  unsigned Threads() const { return threads_; }
  void UseThreads(unsigned threads) { threads_ = threads; }
  // True once the user has asked the run to stop; the steps and member loops end there.
  bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
  // Called by the member loops as each member is done: throws RunCancelled once stopped.
  void StopIfCancelled() const {
    if (Cancelled()) throw RunCancelled{};
  }

  Flavour flavour() const { return flavour_; }
  INotifier& Notifier() { return *services_.notifier; }
  const ConverterServices& Services() const { return services_; }

  std::string archiveName;
  std::string trackName;
  std::string sourceFolder;  // with a trailing separator
  std::string gameFolder;
  std::string targetFolder;  // with a trailing separator
  CTrackArchive archive;
  // The paths of the outputs (targetFolder + name for a held one) in the order they are packed;
  // change through AddOutput, RegisterOutput and UnregisterOutput.
  std::vector<std::string> outputFiles;
  std::map<std::string, std::int32_t> spriteWidths;  // forward program only
  std::vector<std::int32_t> entryValues;             // at least 1024 slots, all 0 at construction
  double scale = 1.0;
  // Every note of the run's readers, the refused members among them.
  CDiagnostics diagnostics;
  // Leave refused members out with a warning instead of failing the run (trackconv's
  // --skip-damaged; the desktop programs keep the default).
  bool skipDamaged = false;

 protected:
  // The run's stop flag (RunOptions::cancel), set by the driver with its options.
  const std::atomic<bool>* cancel_ = nullptr;
  unsigned threads_ = 0;

  // A whole conversion, as both drivers run it once the run wrapper has derived the names and
  // folders and opened the run's failure notes and folder index: the target folder is created
  // (one level only; an existing folder is fine), then the steps run in order. A target folder
  // that cannot be created, a file error a step raises (FileError) or a member too large for
  // memory ends the run with its message. Success beeps and pauses.
  bool RunSteps(std::initializer_list<ConversionStep> steps);

 private:
  void ShowRefusal(const std::string& member, const std::string& reason);

  bool outputFailed_ = false;
  std::unordered_set<std::string> registered_;  // lower-case forms of outputFiles, for look-ups
  // The bytes of the outputs the run holds, by the lower-case form of their path, until packing.
  std::unordered_map<std::string, ByteBuffer> held_;
  // Held outputs take at most about three quarters of the source archive's size (heldBudget_); the rest
  // wait in spill files of the target folder until packing, written a chunk of outputs at a time:
  // where each one's bytes are (chunk: an index of spillFiles_, or spillFiles_.size() for the chunk
  // still gathering, whose outputs are spillPending_[piece]).
  struct SpilledOutput {
    std::size_t chunk = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t piece = 0;
  };
  void HoldOutput(const std::string& key, ByteBuffer&& bytes);
  void ForgetOutput(const std::string& key);
  ByteBuffer SpilledBytes(const SpilledOutput& where);
  void RemoveSpillFiles();
  std::unordered_map<std::string, SpilledOutput> spilled_;
  std::vector<std::string> spillFiles_;
  std::vector<ByteBuffer> spillPending_;
  std::size_t spillPendingBytes_ = 0;
  std::uint64_t heldBytes_ = 0;
  std::uint64_t heldBudget_;
  // The files the run wrote to stay in the track folder, by the lower-case form of their path.
  std::unordered_map<std::string, ByteBuffer> kept_;
  Flavour flavour_;
  ConverterServices services_;
};

}  // namespace tc
