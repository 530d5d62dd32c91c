#include "convert/converter_base.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "convert/messages.h"
#include "convert/step_files.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {
constexpr std::size_t kEntryValueSlots = 1024;
constexpr std::uint64_t kOutputFactor = 64;
constexpr std::uint64_t kOutputMargin = 64ull << 20;
constexpr std::uint64_t kFilesPerEntry = 8;
constexpr std::uint64_t kFileMargin = 1000;
// Held outputs may take three quarters of the source archive's size and this much more (all of it
// before an archive is loaded): with the source and what the codecs' work leaves behind, a run's
// memory stays within twice the source and a margin. A spill file is written once its chunk
// holds kSpillChunk.
constexpr std::uint64_t kHeldMargin = std::uint64_t{16} << 20;
constexpr std::size_t kSpillChunk = std::size_t{16} << 20;

// Lexically normal form of a resolved folder, for telling whether two folders are the same.
std::string NormalFolder(const std::string& folder) {
  return std::filesystem::path(ResolvePath(WithoutTrailingSep(folder))).lexically_normal().string();
}
}  // namespace

CConverterBase::CConverterBase(Flavour flavour, ConverterServices services)
    : entryValues(kEntryValueSlots, 0), heldBudget_(kHeldMargin), flavour_(flavour), services_(services) {}

CConverterBase::~CConverterBase() {
  archive.Clear();
  (void)DeleteOutputs();
  RemoveSpillFiles();
}

Status CConverterBase::DeleteOutputs() {
  // A loose output that is already gone is what the deletion wants. A held output is not on the
  // disk unless a file of its name was there before, which goes as a loose copy of an output
  // would.
  Status first;
  for (const auto& path : outputFiles)
    if (const Status deleted = Files().Delete(path); !deleted && !deleted.IsNotFound() && first.ok()) first = deleted;
  outputFiles.clear();
  registered_.clear();
  return first;
}

bool CConverterBase::RunSteps(std::initializer_list<ConversionStep> steps) {
  if (const Status made = Files().CreateFolder(WithoutTrailingSep(targetFolder)); !made) {
    Notifier().ShowMessage(made.message());
    return false;
  }
  try {
    // A stopped run ends between two steps without a message: its caller says it was cancelled.
    for (const ConversionStep& step : steps)
      if (Cancelled() || !step()) return false;
  } catch (const RunCancelled&) {
    return false;
  } catch (const FileError& e) {
    Notifier().ShowMessage(FileErrorMessage(e));
    return false;
  } catch (const std::bad_alloc&) {
    Notifier().ShowMessage(Format(messages::kNotEnoughMemory, sourceFolder.c_str()));
    return false;
  } catch (const std::length_error&) {
    // A size beyond what a buffer can hold is the same shortage.
    Notifier().ShowMessage(Format(messages::kNotEnoughMemory, sourceFolder.c_str()));
    return false;
  }
  Notifier().Beep();
  Notifier().Pause(500);
  return true;
}

std::optional<Bytes> CConverterBase::FindEmbeddedData(std::uint32_t id) {
  std::optional<Bytes> found;
  if (services_.resources) found = services_.resources->Find(id);
  if (!found) Notifier().ShowMessage(Format(messages::kFailedToFindResource, id));
  return found;
}

bool CConverterBase::WriteEmbeddedFile(std::uint32_t id, const std::string& name, bool registerOutput) {
  const auto data = FindEmbeddedData(id);
  if (!data || data->empty()) return false;
  return WriteOutputFile(name, *data, registerOutput);
}

bool CConverterBase::WriteOutputFile(const std::string& name, Bytes bytes, bool registerOutput) {
  const std::string path = targetFolder + name;
  if (registerOutput) {
    AddOutput(name, ByteBuffer(bytes.begin(), bytes.end()));
    return true;
  }
  if (Files().FileExists(path)) return true;
  const Status written = Files().Write(path, bytes);
  if (written) return true;
  if (!written.IsCannotOpen()) throw FileError(path, "write", written.message());
  Notifier().ShowMessage(written.message());
  // Its message has been shown where it happened, and the caller ends the run.
  Files().MarkReported(path);
  return false;
}

bool CConverterBase::ExtractEntry(std::size_t entryIndex, bool registerOutput) {
  return WriteOutputFile(archive.EntryName(entryIndex), archive.EntryData(entryIndex), registerOutput);
}

void CConverterBase::AddOutput(const std::string& name, ByteBuffer&& bytes) {
  const std::string path = targetFolder + name;
  const std::string key = ToLower(path);
  if (registered_.insert(key).second) outputFiles.push_back(path);
  HoldOutput(key, std::move(bytes));
}

void CConverterBase::HoldOutput(const std::string& key, ByteBuffer&& bytes) {
  ForgetOutput(key);
  // What a held output takes is its buffer's capacity, which a codec may have grown past its size.
  if (heldBytes_ + bytes.capacity() <= heldBudget_) {
    heldBytes_ += bytes.capacity();
    held_[key] = std::move(bytes);
    return;
  }
  // The outputs of a chunk are written together from where they are, never copied into one buffer.
  spilled_[key] = {spillFiles_.size(), spillPendingBytes_, bytes.size(), spillPending_.size()};
  spillPendingBytes_ += bytes.size();
  spillPending_.push_back(std::move(bytes));
  if (spillPendingBytes_ < kSpillChunk) return;
  const std::string path = targetFolder + ".tc-spill" + std::to_string(spillFiles_.size());
  std::vector<Bytes> parts(spillPending_.begin(), spillPending_.end());
  // A spill file that cannot be written ends the run, like any file of it.
  RequireStepFile(Files().WriteParts(path, parts), path);
  spillFiles_.push_back(path);
  spillPending_.clear();
  spillPendingBytes_ = 0;
}

void CConverterBase::ForgetOutput(const std::string& key) {
  if (const auto held = held_.find(key); held != held_.end()) {
    heldBytes_ -= held->second.capacity();
    held_.erase(held);
  }
  // A spilled output's bytes stay in their chunk unread.
  spilled_.erase(key);
}

ByteBuffer CConverterBase::SpilledBytes(const SpilledOutput& where) {
  if (where.chunk == spillFiles_.size()) return spillPending_[where.piece];
  const auto chunk = ReadStepFile<CLargeBuffer>(Files(), spillFiles_[where.chunk]);
  if (!chunk || chunk->size() < where.offset + where.size)
    throw FileError(spillFiles_[where.chunk], "read",
                    Format(messages::kFailedToOpen, Files().ShownPath(spillFiles_[where.chunk]).c_str()));
  const Bytes bytes = chunk->View().subspan(where.offset, where.size);
  return ByteBuffer(bytes.begin(), bytes.end());
}

// Only a run that did not pack has spill files left; one that cannot be deleted goes with the
// run's stage.
void CConverterBase::RemoveSpillFiles() {
  for (const std::string& path : spillFiles_) (void)Files().Delete(path);
  spillFiles_.clear();
  spilled_.clear();
  std::vector<ByteBuffer>().swap(spillPending_);
  spillPendingBytes_ = 0;
}

void CConverterBase::RegisterOutput(const std::string& path) {
  const std::string key = ToLower(path);
  // The file just written on the disk is the output now, not bytes held before under its name.
  ForgetOutput(key);
  if (registered_.insert(key).second) outputFiles.push_back(path);
}

bool CConverterBase::IsRegistered(const std::string& path) const { return registered_.contains(ToLower(path)); }

void CConverterBase::UnregisterOutput(const std::string& path) {
  const std::string key = ToLower(path);
  if (registered_.erase(key) == 0) return;
  ForgetOutput(key);
  std::erase_if(outputFiles, [&](const std::string& p) { return EqualsNoCase(p, path); });
}

void CConverterBase::KeepFile(const std::string& path, ByteBuffer bytes) {
  WriteStepFile(Files(), path, Bytes(bytes));
  kept_[ToLower(path)] = std::move(bytes);
}

std::optional<ByteBuffer> CConverterBase::ReadOutput(const std::string& path) {
  const std::string key = ToLower(path);
  if (const auto held = held_.find(key); held != held_.end()) return held->second;
  if (const auto spilled = spilled_.find(key); spilled != spilled_.end()) return SpilledBytes(spilled->second);
  if (const auto kept = kept_.find(key); kept != kept_.end()) return kept->second;
  return ReadStepFile(Files(), path);
}

bool CConverterBase::OutputExists(const std::string& path) {
  const std::string key = ToLower(path);
  return held_.contains(key) || spilled_.contains(key) || kept_.contains(key) || Files().FileExists(path);
}

void CConverterBase::EditOutput(const std::string& path, const std::function<bool(ByteBuffer&)>& edit) {
  const std::string key = ToLower(path);
  if (const auto held = held_.find(key); held != held_.end()) {
    const std::size_t size = held->second.capacity();
    edit(held->second);
    heldBytes_ = heldBytes_ - size + held->second.capacity();
    return;
  }
  if (const auto spilled = spilled_.find(key); spilled != spilled_.end()) {
    ByteBuffer bytes = SpilledBytes(spilled->second);
    if (edit(bytes)) HoldOutput(key, std::move(bytes));
    return;
  }
  auto file = ReadOutput(path);
  if (file && edit(*file)) KeepFile(path, std::move(*file));
}

void CConverterBase::SetEntryValue(const std::string& name, std::int32_t value) {
  const std::string key = ToLower(name.substr(0, 8)) + ".p";
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    if (StartsWith(archive.EntryName(i), key)) {
      if (i < entryValues.size()) entryValues[i] = value;
      return;
    }
  }
}

std::optional<std::int32_t> CConverterBase::RecordedSpriteWidth(const std::string& member) const {
  const auto found = spriteWidths.find(member);
  if (found == spriteWidths.end()) return std::nullopt;
  return found->second;
}

std::int32_t CConverterBase::EntryValue(std::size_t index) const {
  return index < entryValues.size() ? entryValues[index] : 0;
}

bool CConverterBase::PackOutputs() {
  // Nothing reads the source archive after packing: it is released first, so a run holds only
  // one archive image at a time.
  archive.Clear();
  const std::string archivePath = targetFolder + archiveName + ".dat";
  // Outputs registered by their path are read from the disk; the held ones are packed from where
  // they are.
  std::vector<ByteBuffer> read;
  std::vector<ArchiveMember> members;
  members.reserve(outputFiles.size());
  // The spill files are read back whole, now that the source's memory is free, and go from the
  // disk at once.
  std::vector<CLargeBuffer> chunks;
  for (const std::string& path : spillFiles_) {
    auto chunk = ReadStepFile<CLargeBuffer>(Files(), path);
    if (!chunk) {
      Notifier().ShowMessage(Format(messages::kFailedToOpen, Files().ShownPath(path).c_str()));
      return false;
    }
    chunks.push_back(std::move(*chunk));
    RequireStepFile(Files().Delete(path), path);
  }
  spillFiles_.clear();
  for (const std::string& path : outputFiles) {
    if (const auto held = held_.find(ToLower(path)); held != held_.end()) {
      members.push_back({LastComponent(path), held->second});
      continue;
    }
    if (const auto spilled = spilled_.find(ToLower(path)); spilled != spilled_.end()) {
      const SpilledOutput& where = spilled->second;
      if (where.chunk == chunks.size()) {
        members.push_back({LastComponent(path), spillPending_[where.piece]});
        continue;
      }
      const Bytes chunk = chunks[where.chunk].View();
      if (chunk.size() < where.offset + where.size) {
        Notifier().ShowMessage(Format(messages::kFailedToOpen, Files().ShownPath(path).c_str()));
        return false;
      }
      members.push_back({LastComponent(path), chunk.subspan(where.offset, where.size)});
      continue;
    }
    auto bytes = ReadStepFile(Files(), path);
    if (!bytes) {
      Notifier().ShowMessage(Format(messages::kFailedToOpen, Files().ShownPath(path).c_str()));
      return false;
    }
    // Its loose copy would be deleted when the run ends; going now, it frees what a staged run
    // keeps of it while the archive is written.
    RequireStepFile(Files().Delete(path), path);
    read.push_back(std::move(*bytes));
    members.push_back({LastComponent(path), {}});
  }
  // The read members' views are taken once the list of them no longer grows.
  std::size_t next = 0;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (!held_.contains(ToLower(outputFiles[i])) && !spilled_.contains(ToLower(outputFiles[i])))
      members[i].bytes = read[next++];
  const auto directory = CTrackArchive::PackDirectory(members, archivePath);
  if (!directory) {
    Notifier().ShowMessage(directory.status().message());
    return false;
  }
  // The directory, then each member from where it lies.
  std::vector<Bytes> parts;
  parts.reserve(members.size() + 1);
  parts.push_back(*directory);
  for (const ArchiveMember& member : members) parts.push_back(member.bytes);
  const Status written = Files().WriteParts(archivePath, parts);
  // Nothing reads the held outputs after packing.
  std::unordered_map<std::string, ByteBuffer>().swap(held_);
  heldBytes_ = 0;
  RemoveSpillFiles();
  if (!written) {
    Notifier().ShowMessage(written.message());
    return false;
  }
  return true;
}

CTrackArchive::LoadResult CConverterBase::LoadArchive(const std::string& path, CDiagnostics* notes) {
  auto image = ReadStepFile<CLargeBuffer>(Files(), path);
  CTrackArchive::LoadResult result = CTrackArchive::LoadResult::CannotOpen;
  if (image) {
    // A staged run keeps as many bytes of its new files in memory as the source it reads, and
    // so may the outputs held for the new archive.
    Files().AllowMemory(image->size());
    heldBudget_ = std::max<std::uint64_t>(heldBudget_, image->size() / 4 * 3 + kHeldMargin);
    result = archive.Load(std::move(*image), notes, LastComponent(Files().ShownPath(path)));
  } else {
    archive.Clear();
  }
  // One slot per entry index, so no index of the archive falls outside the table.
  if (entryValues.size() < archive.Count()) entryValues.resize(archive.Count(), 0);
  return result;
}

bool CConverterBase::CheckRunFolders(const std::string& givenSourceFolder) {
  if (trackName.empty() || trackName == "." || trackName == "..") {
    Notifier().ShowMessage(Format(messages::kNoTrackFolderName, givenSourceFolder.c_str()));
    return false;
  }
  if (NormalFolder(sourceFolder) == NormalFolder(targetFolder) ||
      PhysicalPath(sourceFolder) == PhysicalPath(targetFolder)) {
    Notifier().ShowMessage(Format(messages::kTargetIsSource, Files().ShownPath(targetFolder).c_str()));
    return false;
  }
  // The run deletes its loose outputs and replaces the target folder as a whole: neither folder
  // may hold the other.
  const std::string shownTarget = Files().ShownPath(targetFolder);
  if (FolderWithin(targetFolder, sourceFolder)) {
    Notifier().ShowMessage(Format(messages::kTargetInsideSource, shownTarget.c_str(), sourceFolder.c_str()));
    return false;
  }
  if (FolderWithin(sourceFolder, targetFolder)) {
    Notifier().ShowMessage(Format(messages::kSourceInsideTarget, sourceFolder.c_str(), shownTarget.c_str()));
    return false;
  }
  return true;
}

bool CConverterBase::OpenSourceArchive(const std::string& path) {
  const std::string shown = Files().ShownPath(path);
  CDiagnostics notes;
  const auto loaded = LoadArchive(path, &notes);
  diagnostics.Append(notes);
  switch (loaded) {
    case CTrackArchive::LoadResult::CannotOpen:
      Notifier().ShowMessage(Format(messages::kFailedToOpenForReading, shown.c_str()));
      return false;
    case CTrackArchive::LoadResult::Damaged:
      Notifier().ShowMessage(
          Format(messages::kDamagedArchive, shown.c_str(), notes.First() ? notes.First()->reason.c_str() : ""));
      return false;
    case CTrackArchive::LoadResult::Loaded:
      break;
  }
  // What one run may write and create, from what it reads: a damaged or hostile archive must
  // not fill the disk. Each member yields at most a few files (a texture its two depths and a
  // copy, an object and its split parts).
  Files().SetCaps(kOutputFactor * archive.Image().size() + kOutputMargin,
                  kFilesPerEntry * static_cast<std::uint64_t>(archive.Count()) + kFileMargin);
  // Every member is written as targetFolder + its name, so a name that is no plain file name (a
  // path, a drive, only dots) would write outside the target track folder or name no file: such an
  // archive is refused as damaged.
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (!IsPlainFileName(name)) {
      const std::string why = Format(messages::kEntryNamesAPath, i, name.c_str());
      diagnostics.Refuse(LastComponent(shown), why);
      Notifier().ShowMessage(Format(messages::kDamagedArchive, shown.c_str(), why.c_str()));
      archive.Clear();
      return false;
    }
  }
  return true;
}

void CConverterBase::RefuseMember(const std::string& member, const std::string& reason,
                                  std::optional<std::uint64_t> offset) {
  diagnostics.Refuse(member, reason, offset);
  ShowRefusal(member, reason);
}

void CConverterBase::RefuseMember(const std::string& member, const CDiagnostics& readerNotes,
                                  const std::string& fallback) {
  // A writer that refused the member has said why: its first refusal is the member's, counted and
  // shown once; a second writer's refusal of the same member stays a note. Without one, the
  // reader's first note is why it could not go on.
  const DiagnosticNote* why = nullptr;
  for (const auto& note : readerNotes.Notes()) {
    if (note.kind == DiagnosticNote::Kind::Refused && !why) {
      why = &note;
      continue;
    }
    const auto kind = note.kind == DiagnosticNote::Kind::Refused ? DiagnosticNote::Kind::Cut : note.kind;
    diagnostics.Add(kind, note.member, note.reason, note.offset);
  }
  if (!why) why = readerNotes.First();
  RefuseMember(member, why ? why->reason : fallback, why ? why->offset : std::nullopt);
}

void CConverterBase::ShowRefusal(const std::string& member, const std::string& reason) {
  Notifier().ShowMessage(
      Format(skipDamaged ? messages::kLeftOutMember : messages::kCannotConvertMember, member.c_str(), reason.c_str()));
}

void CConverterBase::FailOutput(const std::string& path) {
  outputFailed_ = true;
  Notifier().ShowMessage(Format(messages::kFailedToOpenForWriting, Files().ShownPath(path).c_str()));
}

}  // namespace tc
