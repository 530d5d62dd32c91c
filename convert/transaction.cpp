// The transaction of a run (see transaction.h): the steps, their order and the commit record.
#include "convert/transaction.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "convert/messages.h"
#include "formats/track_archive.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

using os::Entry;
using os::Kind;

namespace {

// FNV-1a: enough to tell a record or a game file that is not the one recorded.
std::uint64_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

std::string ChecksumText(const std::uint8_t* data, std::size_t size) {
  return Format("%016llx", static_cast<unsigned long long>(Checksum(data, size)));
}

// A name from a record stands for a file directly in its folder, never a path out of it.
bool IsRecordName(const std::string& name) { return IsPlainFileName(name) && name.find('\0') == std::string::npos; }

struct RecordedFile {
  std::string name, line;
};

}  // namespace

std::string CommitRecordFileLine(const std::string& name, const ByteBuffer* found) {
  if (!found) return "- " + name;
  return std::to_string(found->size()) + " " + ChecksumText(found->data(), found->size()) + " " + name;
}

std::string SealCommitRecord(std::string body) {
  body += "sum " + ChecksumText(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()) + "\n";
  return body;
}

bool CTransaction::Exists(const std::string& path) {
  Entry entry;
  return os_.Stat(path, entry);
}

// Swaps two folders in one step where the system can; elsewhere the old one is moved aside first
// (the commit record lets the next run finish a swap cut short between the two renames).
bool CTransaction::SwapIn(const std::string& stage, const std::string& real, const std::string& aside) {
  switch (os_.ExchangeFolders(stage, real)) {
    case os::Exchange::Done:
      return true;
    case os::Exchange::Failed:
      return false;
    case os::Exchange::Unsupported:
      break;
  }
  return os_.MoveFolder(real, aside) && os_.MoveFolder(stage, real);
}

// Removes a folder of ours and everything in it; links inside are removed, never followed. Others
// may write in the tracks folder, so the walk is the system's race-free one.
void CTransaction::RemoveTree(const std::string& path) {
  if (!Exists(path)) return;
  (void)os_.RemoveTree(path);  // what cannot be removed is cleared by the next run
}

// The staging folder starts as the existing track folder: a hard link per file (a copy where the
// file system has none). A link or anything but a file or folder inside is refused.
bool CTransaction::CloneTree(const std::string& from, const std::string& to, std::string& message) {
  Entry folder;
  if (!os_.Stat(from, folder)) return false;
  if (!os_.MakeFolder(to, true)) {
    message = Format(messages::kFailedToOpenForWriting, to.c_str());
    return false;
  }
  std::vector<std::string> names;
  if (!os_.ListFolder(from, names)) {
    message = Format(messages::kFailedToOpenForReading, from.c_str());
    return false;
  }
  for (const auto& name : names) {
    const std::string source = from + kSep + name;
    const std::string copy = to + kSep + name;
    Entry entry;
    if (!os_.Stat(source, entry)) continue;
    if (entry.kind == Kind::Link) {
      message = Format(messages::kTargetHoldsALink, from.c_str(), source.c_str());
      return false;
    }
    if (entry.kind == Kind::Folder) {
      if (!CloneTree(source, copy, message)) return false;
    } else if (entry.kind != Kind::File) {
      message = Format(messages::kTargetHoldsAnOddFile, from.c_str(), source.c_str());
      return false;
    } else if (!os_.CloneFile(source, copy, entry)) {
      message = Format(messages::kFailedToOpenForWriting, copy.c_str());
      return false;
    }
  }
  os_.KeepFolderMode(to, folder);
  return true;
}

// The staged files reach the disk before the swap makes them the track: only the run's own files
// and folders, not the whole file system.
bool CTransaction::SyncTree(const std::string& folder, std::string& message) {
  std::vector<std::string> names;
  if (!os_.ListFolder(folder, names)) {
    // Named as the track folder it becomes.
    message = Format(messages::kFailedToOpenForReading, (real_ + folder.substr(stage_.size())).c_str());
    return false;
  }
  for (const auto& name : names) {
    const std::string path = WithTrailingSep(folder) + name;
    Entry entry;
    if (!os_.Stat(path, entry)) return false;
    if (entry.kind == Kind::Folder) {
      if (!SyncTree(path, message)) return false;
    } else if (entry.kind == Kind::File && !os_.FlushIfWritten(path, entry)) {
      return false;
    }
  }
  return os_.SyncFolder(folder);
}

CTransaction::~CTransaction() {
  if (!stage_.empty() && !committed_) RemoveLeftovers();
  heldLocks_.clear();
  Unlock();
}

std::string CTransaction::GameTemporary(const std::string& name) const {
  return game_ + "." + name + "." + LastComponent(real_) + ".tc-new";
}

Status CTransaction::Lock() {
  bool busy = false;
  if (os_.TakeLockFile(lock_, lockHandle_, busy)) return Status::Ok();
  lockHandle_ = -1;
  return Status::Failed(busy ? Format(messages::kTrackIsLocked, real_.c_str(), lock_.c_str())
                             : Format(messages::kFailedToOpenForWriting, lock_.c_str()));
}

void CTransaction::Unlock() {
  if (lockHandle_ < 0) return;
  os_.ReleaseLockFile(lock_, lockHandle_);
  lockHandle_ = -1;
}

void CTransaction::SetTrack(const std::string& resolvedTarget) {
  real_ = WithoutTrailingSep(resolvedTarget);
  tracks_ = FolderPart(real_);
  game_ = FolderPart(WithoutTrailingSep(tracks_));
  const std::string name = LastComponent(real_);
  old_ = tracks_ + "." + name + ".tc-old";
  record_ = tracks_ + "." + name + ".tc-commit";
  lock_ = tracks_ + "." + name + ".tc-lock";
}

Status CTransaction::Begin(const std::string& resolvedTarget) {
  SetTrack(resolvedTarget);
  if (tracks_.empty() || !os_.IsFolder(tracks_)) return Status::Ok();
  const std::string stage = tracks_ + "." + LastComponent(real_) + ".tc-stage";
  if (Status locked = Lock(); !locked) return locked;
  if (Status recovered = Recover(); !recovered) return recovered;
  Entry existing;
  std::string message;
  if (os_.Stat(real_, existing)) {
    if (existing.kind != Kind::Folder)
      return Status::Failed(Format(
          existing.kind == Kind::Link ? messages::kTargetIsALink : messages::kTargetIsNotAFolder, real_.c_str()));
    if (!CloneTree(real_, stage, message)) {
      RemoveTree(stage);
      return Status::Failed(message);
    }
  } else if (!os_.MakeFolder(stage, false)) {
    return Status::Failed(Format(messages::kFailedToOpenForWriting, real_.c_str()));
  }
  stage_ = stage;
  return Status::Ok();
}

Status CTransaction::Recover() {
  const std::string stage = tracks_ + "." + LastComponent(real_) + ".tc-stage";
  if (Exists(record_)) {
    // A run that got past its commit record: its new track is finished first.
    stage_ = stage;
    std::string message;
    const bool done = RollForward(message);
    stage_.clear();
    return done && message.empty() ? Status::Ok() : Status::Failed(message);
  }
  // A run that was stopped before its commit record: what it left is ours and goes.
  RemoveTree(stage);
  RemoveTree(old_);
  (void)os_.RemoveFile(record_ + ".new");
  const std::string suffix = "." + LastComponent(real_) + ".tc-new";
  std::vector<std::string> names;
  if (os_.ListFolder(game_, names)) {
    for (const auto& name : names) {
      if (name.size() > suffix.size() + 1 && name[0] == '.' &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        (void)os_.RemoveFile(game_ + name);
    }
  }
  return Status::Ok();
}

// A pending commit of another track carries game files read before this run's: it is completed
// before this run reads them, under that track's lock. A record with game files is only written
// under the game folder's lock, which this run holds, so a run of that track holding its lock now
// is one completing it: this run then stops rather than write game files that run may still
// replace. A record without game files is left to its track.
Status CTransaction::CompleteOtherTracks() {
  std::vector<std::string> names;
  if (!os_.ListFolder(tracks_, names))
    return Status::Failed(Format(messages::kFailedToOpenForReading, WithoutTrailingSep(tracks_).c_str()));
  const std::string suffix = ".tc-commit";
  for (const auto& name : names) {
    if (name.size() <= suffix.size() + 1 || name[0] != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string track = name.substr(1, name.size() - 1 - suffix.size());
    if (!IsRecordName(track) || EqualsNoCase(track, LastComponent(real_))) continue;
    ByteBuffer record;
    if (!os_.ReadFileBytes(tracks_ + name, record) || std::count(record.begin(), record.end(), '\n') <= 3) continue;
    CTransaction other(os_);
    other.SetTrack(tracks_ + track);
    if (Status locked = other.Lock(); !locked) return locked;
    if (!other.Exists(other.record_)) continue;  // completed by a run of its own meanwhile
    if (Status recovered = other.Recover(); !recovered) return recovered;
  }
  return Status::Ok();
}

Status CTransaction::Hold(std::unique_ptr<CFileLock> lock) {
  heldLocks_.push_back(std::move(lock));
  return stage_.empty() ? Status::Ok() : CompleteOtherTracks();
}

void CTransaction::RemoveLeftovers() {
  RemoveTree(stage_);
  for (const auto& file : gameFiles_) (void)os_.RemoveFile(GameTemporary(file.first));
  (void)os_.RemoveFile(record_ + ".new");
}

Status CTransaction::Defer(const std::string& resolvedPath, Bytes bytes) {
  const std::string name = LastComponent(resolvedPath);
  if (FolderPart(resolvedPath) != game_ || name.empty())
    return Status::Failed(Format(messages::kFailedToOpenForWriting, resolvedPath.c_str()));
  Entry entry;
  if (os_.Stat(resolvedPath, entry) && entry.kind != Kind::File)
    return Status::Failed(
        Format(entry.kind == Kind::Link ? messages::kWriteThroughLink : messages::kWriteNotARegularFile,
               resolvedPath.c_str()));
  for (auto& file : gameFiles_) {
    if (file.first == name) {
      file.second.assign(bytes.begin(), bytes.end());
      return Status::Ok();
    }
  }
  gameFiles_.emplace_back(name, ByteBuffer(bytes.begin(), bytes.end()));
  return Status::Ok();
}

bool CTransaction::WriteGameTemporaries(std::string& message) {
  recordLines_.clear();
  for (const auto& [name, bytes] : gameFiles_) {
    const std::string final = game_ + name;
    Entry entry;
    const bool exists = os_.Stat(final, entry);
    if (exists && entry.kind != Kind::File) {
      message = Format(messages::kWriteNotARegularFile, final.c_str());
      return false;
    }
    ByteBuffer found;
    if (exists && !os_.ReadFileBytes(final, found)) {
      message = Format(messages::kFailedToOpenForReading, final.c_str());
      return false;
    }
    recordLines_.push_back(CommitRecordFileLine(name, exists ? &found : nullptr));
    const std::string temporary = GameTemporary(name);
    (void)os_.RemoveFile(temporary);
    if (!os_.WriteNewFile(temporary, bytes, exists ? &entry : nullptr)) {
      message = Format(messages::kDiskFullWriting, final.c_str());
      return false;
    }
  }
  // Their names reach the disk before the commit record does: a record that survives a power cut
  // finds every temporary it names.
  if (!gameFiles_.empty() && !os_.SyncFolder(game_)) {
    message = Format(messages::kDiskFullWriting, (game_ + gameFiles_.front().first).c_str());
    return false;
  }
  return true;
}

bool CTransaction::WriteCommitRecord(std::string& message) {
  Entry stage;
  if (!os_.Stat(stage_, stage)) {
    message = Format(messages::kFailedToOpenForWriting, real_.c_str());
    return false;
  }
  // The staged folder by its identity, then the game files whose temporaries go with it, each as
  // it was found, and the seal.
  std::string body = "tc-commit\n" + std::to_string(stage.volume) + " " + std::to_string(stage.id) + "\n";
  for (const auto& line : recordLines_) body += line + "\n";
  const std::string text = SealCommitRecord(std::move(body));
  const std::string temporary = record_ + ".new";
  (void)os_.RemoveFile(temporary);
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!os_.WriteNewFile(temporary, bytes, nullptr) || !os_.MoveOver(temporary, record_) || !os_.SyncFolder(tracks_)) {
    (void)os_.RemoveFile(temporary);
    (void)os_.RemoveFile(record_);
    message = Format(messages::kDiskFullWriting, real_.c_str());
    return false;
  }
  return true;
}

// A record is refused unless its seal holds and each name in it is a plain name in its folder:
// nothing is changed for a damaged or planted one. A game file is replaced only while it is as
// the run found it: a pending commit never overwrites a newer file (another track's entry in the
// calendar); its temporaries then go, the newer files stay and the message says so.
bool CTransaction::RollForward(std::string& message) {
  ByteBuffer record;
  if (!os_.ReadFileBytes(record_, record)) {
    message = Format(messages::kFailedToOpenForReading, record_.c_str());
    return false;
  }
  std::vector<std::string> lines;
  std::string line;
  for (const std::uint8_t c : record) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  message = Format(messages::kDamagedCommitRecord, record_.c_str());
  const std::size_t sealed = record.size() - (lines.empty() ? 0 : lines.back().size() + 1);
  if (!line.empty() || lines.size() < 3 || lines[0] != "tc-commit" || lines.back().rfind("sum ", 0) != 0 ||
      lines.back().substr(4) != ChecksumText(record.data(), sealed))
    return false;
  lines.pop_back();
  unsigned long long volume = 0, id = 0;
  if (std::sscanf(lines[1].c_str(), "%llu %llu", &volume, &id) != 2) return false;
  std::vector<RecordedFile> files;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::size_t at = 0;
    if (lines[i].rfind("- ", 0) == 0) {
      at = 2;
    } else {
      const std::size_t size = lines[i].find(' '),
                        sum = lines[i].find(' ', size == std::string::npos ? size : size + 1);
      if (sum == std::string::npos) return false;
      at = sum + 1;
    }
    RecordedFile file{lines[i].substr(at), lines[i]};
    if (!IsRecordName(file.name)) return false;
    files.push_back(std::move(file));
  }
  const auto isNew = [&](const std::string& path) {
    Entry entry;
    return os_.Stat(path, entry) && entry.volume == volume && entry.id == id;
  };
  message = Format(messages::kDiskFullWriting, real_.c_str());
  if (!isNew(real_)) {
    if (!isNew(stage_)) {
      // The staged folder is gone (removed by hand): nothing can be completed, so the old track
      // stays and the record with its temporary files goes.
      for (const auto& file : files) (void)os_.RemoveFile(GameTemporary(file.name));
      (void)os_.RemoveFile(record_);
      message.clear();
      return true;
    }
    if (Exists(real_) ? !SwapIn(stage_, real_, old_) : !os_.MoveFolder(stage_, real_)) return false;
  }
  if (!os_.SyncFolder(tracks_)) return false;
  // A file whose temporary is gone was replaced already; the others must still be as found.
  std::string newer;
  for (const auto& file : files) {
    if (!Exists(GameTemporary(file.name))) continue;
    ByteBuffer now;
    const bool exists = Exists(game_ + file.name);
    if (exists && !os_.ReadFileBytes(game_ + file.name, now)) {
      message = Format(messages::kFailedToOpenForReading, (game_ + file.name).c_str());
      return false;
    }
    if (CommitRecordFileLine(file.name, exists ? &now : nullptr) != file.line && newer.empty())
      newer = Format(messages::kGameFileNewerThanCommit, (game_ + file.name).c_str(), real_.c_str());
  }
  for (const auto& file : files) {
    const std::string temporary = GameTemporary(file.name);
    if (!Exists(temporary)) continue;
    if (!newer.empty()) {
      (void)os_.RemoveFile(temporary);
    } else if (!os_.MoveOver(temporary, game_ + file.name)) {
      message = Format(messages::kDiskFullWriting, (game_ + file.name).c_str());
      return false;
    }
  }
  if (!os_.SyncFolder(game_)) return false;
  RemoveTree(stage_);  // after a swap: the old track folder
  RemoveTree(old_);
  (void)os_.RemoveFile(record_);
  (void)os_.SyncFolder(tracks_);
  message = newer;
  return true;
}

Status CTransaction::Commit(const std::function<Status()>& writeNewFiles) {
  if (stage_.empty()) return Status::Ok();
  if (Status written = writeNewFiles(); !written) return written;
  std::string message = Format(messages::kDiskFullWriting, real_.c_str());
  if (!SyncTree(stage_, message)) return Status::Failed(message);
  if (!WriteGameTemporaries(message) || !WriteCommitRecord(message)) return Status::Failed(message);
  committed_ = true;
  // From the commit record on the new track is decided: a step that fails once is tried again,
  // and what is still left then is finished by the next run of the track.
  if (RollForward(message) || RollForward(message)) return message.empty() ? Status::Ok() : Status::Failed(message);
  return Status::Failed(message + messages::kNextRunCompletes);
}

bool CTransaction::PrepareOutput(const std::string& resolvedPath, bool replace) {
  Entry entry;
  if (!os_.Stat(resolvedPath, entry)) return true;
  if (entry.kind != Kind::File) return false;
  // A read-only file is not replaced, since that would write it after all. Its attributes may
  // still change, and an update in place is refused as outside the staging.
  if (replace) return os_.Writable(resolvedPath, entry) && os_.RemoveFile(resolvedPath);
  if (entry.links <= 1) return true;
  // A file updated in place gets a copy of its own first.
  const std::string copy = resolvedPath + ".tc-copy";
  (void)os_.RemoveFile(copy);
  if (!os_.CopyNewFile(resolvedPath, copy, entry) || !os_.MoveOver(copy, resolvedPath)) {
    (void)os_.RemoveFile(copy);
    return false;
  }
  return true;
}

Status ReplaceFileNow(IOsFiles& os, const std::string& resolvedPath, Bytes bytes) {
  Entry entry;
  const bool exists = os.Stat(resolvedPath, entry);
  if (exists && entry.kind != Kind::File)
    return Status::Failed(Format(messages::kWriteNotARegularFile, resolvedPath.c_str()));
  static std::mutex nameLock;  // temporary names are unique per process and thread
  static unsigned counter = 0;
  std::string temporary;
  {
    std::lock_guard<std::mutex> guard(nameLock);
    temporary = FolderPart(resolvedPath) + "." + LastComponent(resolvedPath) + ".tc-new" + os::ProcessNumber() + "-" +
                std::to_string(++counter);
  }
  if (!os.WriteNewFile(temporary, bytes, exists ? &entry : nullptr) || !os.MoveOver(temporary, resolvedPath)) {
    (void)os.RemoveFile(temporary);
    return Status::Failed(Format(messages::kDiskFullWriting, resolvedPath.c_str()));
  }
  (void)os.SyncFolder(FolderPart(resolvedPath));
  return Status::Ok();
}

}  // namespace tc
