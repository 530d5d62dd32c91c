// The staged run (see staged_run.h) on every system: the steps, their order and the commit
// record. The system calls they use are in staged_run_os.h.
#include "platform/staged_run.h"

#include <cstdio>
#include <mutex>

#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/folder_index.h"
#include "platform/messages.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/stage_redirect.h"
#include "platform/staged_files.h"
#include "platform/text.h"

namespace tc {

namespace {

using os::Entry;
using os::Kind;

thread_local CStagedRun* activeRun = nullptr;

bool Exists(const std::string& path) {
  Entry entry;
  return os::Stat(path, entry);
}

bool Rename(const std::string& from, const std::string& to) {
  if (InjectedFault(FileOp::Rename, to) || !os::MoveOver(from, to)) return false;
  NoteRenamed(from, to);
  return true;
}

bool RenameFolder(const std::string& from, const std::string& to) {
  if (InjectedFault(FileOp::Rename, to) || !os::MoveFolder(from, to)) return false;
  NoteRenamed(from, to);
  return true;
}

// Swaps two folders in one step where the system can; elsewhere the old one is moved aside first
// (the commit record lets the next run finish a swap cut short between the two renames).
bool SwapIn(const std::string& stage, const std::string& real, const std::string& aside) {
  if (InjectedFault(FileOp::Rename, real)) return false;
  switch (os::ExchangeFolders(stage, real)) {
    case os::Exchange::Done:
      return true;
    case os::Exchange::Failed:
      return false;
    case os::Exchange::Unsupported:
      break;
  }
  return os::MoveFolder(real, aside) && os::MoveFolder(stage, real);
}

// Removes a folder of ours and everything in it; links inside are removed, never followed.
void RemoveTree(const std::string& path) {
  Entry entry;
  if (!os::Stat(path, entry)) return;
  if (entry.kind == Kind::Folder) {
    std::vector<std::string> names;
    os::ListFolder(path, names);
    for (const auto& name : names) RemoveTree(path + kSep + name);
    os::RemoveEmptyFolder(path);
  } else {
    os::RemoveFile(path);
  }
}

// The staging folder starts as the existing track folder: a hard link per file (a copy where the
// file system has none). A link or anything but a file or folder inside is refused.
bool CloneTree(const std::string& from, const std::string& to, std::string& message) {
  Entry folder;
  if (!os::Stat(from, folder)) return false;
  if (!os::MakeFolder(to, true)) {
    message = Format(messages::kFailedToOpenForWriting, to.c_str());
    return false;
  }
  std::vector<std::string> names;
  if (!os::ListFolder(from, names)) {
    message = Format(messages::kFailedToOpenForReading, from.c_str());
    return false;
  }
  for (const auto& name : names) {
    const std::string source = from + kSep + name;
    const std::string copy = to + kSep + name;
    Entry entry;
    if (!os::Stat(source, entry)) continue;
    if (entry.kind == Kind::Link) {
      message = Format(messages::kTargetHoldsALink, from.c_str(), source.c_str());
      return false;
    }
    if (entry.kind == Kind::Folder) {
      if (!CloneTree(source, copy, message)) return false;
    } else if (entry.kind != Kind::File) {
      message = Format(messages::kTargetHoldsAnOddFile, from.c_str(), source.c_str());
      return false;
    } else if (!os::CloneFile(source, copy, entry)) {
      message = Format(messages::kFailedToOpenForWriting, copy.c_str());
      return false;
    }
  }
  os::KeepFolderMode(to, folder);
  return true;
}

// The staged files reach the disk before the swap makes them the track: only the run's own files
// and folders, not the whole file system.
bool SyncFolderTree(const std::string& folder) {
  std::vector<std::string> names;
  if (!os::ListFolder(folder, names)) return false;
  for (const auto& name : names) {
    const std::string path = WithTrailingSep(folder) + name;
    Entry entry;
    if (!os::Stat(path, entry)) return false;
    if (entry.kind == Kind::Folder) {
      if (!SyncFolderTree(path)) return false;
    } else if (entry.kind == Kind::File && !os::FlushIfWritten(path, entry)) {
      return false;
    }
  }
  return os::SyncFolder(folder);
}

bool SyncTree(const std::string& folder) { return !InjectedFault(FileOp::Sync, folder) && SyncFolderTree(folder); }

}  // namespace

CStagedRun::~CStagedRun() {
  if (activeRun == this) activeRun = nullptr;
  if (!stage_.empty()) {
    EndStageRedirect();
    staged_files::End();  // a run that did not commit drops the files it kept
    if (!committed_) RemoveLeftovers();
  }
  Unlock();
}

std::string CStagedRun::GameTemporary(const std::string& name) const {
  return game_ + "." + name + "." + LastComponent(real_) + ".tc-new";
}

bool CStagedRun::Begin(const std::string& targetFolder, std::string& message) {
  // One run per thread: a second one would see the first one's staging folder in place of the
  // folders it names.
  if (activeRun) {
    message = Format(messages::kRunOnThisThread, targetFolder.c_str());
    return false;
  }
  real_ = WithoutTrailingSep(ResolvePath(WithoutTrailingSep(targetFolder)));
  tracks_ = FolderPart(real_);
  game_ = FolderPart(WithoutTrailingSep(tracks_));
  if (tracks_.empty() || !os::IsFolder(tracks_)) return true;
  const std::string name = LastComponent(real_);
  stage_ = tracks_ + "." + name + ".tc-stage";
  old_ = tracks_ + "." + name + ".tc-old";
  record_ = tracks_ + "." + name + ".tc-commit";
  lock_ = tracks_ + "." + name + ".tc-lock";
  const std::string stage = stage_;
  stage_.clear();  // nothing is staged until the folder is cloned
  if (!Lock(message) || !Recover(message)) return false;
  Entry existing;
  if (os::Stat(real_, existing)) {
    if (existing.kind != Kind::Folder) {
      message =
          Format(existing.kind == Kind::Link ? messages::kTargetIsALink : messages::kTargetIsNotAFolder, real_.c_str());
      return false;
    }
    if (!CloneTree(real_, stage, message)) {
      RemoveTree(stage);
      return false;
    }
  } else if (!os::MakeFolder(stage, false)) {
    message = Format(messages::kFailedToOpenForWriting, real_.c_str());
    return false;
  }
  stage_ = stage;
  BeginStageRedirect(real_, stage_);
  staged_files::Begin(stage_);
  activeRun = this;
  return true;
}

bool CStagedRun::Recover(std::string& message) {
  if (Exists(record_)) {
    // A run that got past its commit record: its new track is finished first.
    stage_ = tracks_ + "." + LastComponent(real_) + ".tc-stage";
    const bool done = RollForward(message);
    stage_.clear();
    return done;
  }
  // A run that was stopped before its commit record: what it left is ours and goes.
  RemoveTree(tracks_ + "." + LastComponent(real_) + ".tc-stage");
  RemoveTree(old_);
  os::RemoveFile(record_ + ".new");
  const std::string suffix = "." + LastComponent(real_) + ".tc-new";
  std::vector<std::string> names;
  os::ListFolder(game_, names);
  for (const auto& name : names) {
    if (name.size() > suffix.size() + 1 && name[0] == '.' &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      os::RemoveFile(game_ + name);
  }
  return true;
}

void CStagedRun::RemoveLeftovers() {
  RemoveTree(stage_);
  for (const auto& file : gameFiles_) os::RemoveFile(GameTemporary(file.first));
  os::RemoveFile(record_ + ".new");
}

bool CStagedRun::Defer(const std::string& resolvedPath, Bytes bytes, std::string& message) {
  const std::string name = LastComponent(resolvedPath);
  if (FolderPart(resolvedPath) != game_ || name.empty()) {
    message = Format(messages::kFailedToOpenForWriting, resolvedPath.c_str());
    return false;
  }
  Entry entry;
  if (os::Stat(resolvedPath, entry) && entry.kind != Kind::File) {
    message = Format(entry.kind == Kind::Link ? messages::kWriteThroughLink : messages::kWriteNotARegularFile,
                     resolvedPath.c_str());
    return false;
  }
  for (auto& file : gameFiles_) {
    if (file.first == name) {
      file.second.assign(bytes.begin(), bytes.end());
      return true;
    }
  }
  gameFiles_.emplace_back(name, ByteBuffer(bytes.begin(), bytes.end()));
  return true;
}

bool CStagedRun::WriteGameTemporaries(std::string& message) {
  for (const auto& [name, bytes] : gameFiles_) {
    const std::string final = game_ + name;
    Entry entry;
    const bool exists = os::Stat(final, entry);
    if (exists && entry.kind != Kind::File) {
      message = Format(messages::kWriteNotARegularFile, final.c_str());
      return false;
    }
    const std::string temporary = GameTemporary(name);
    os::RemoveFile(temporary);
    if (!staged_files::WriteNew(temporary, bytes, exists ? &entry : nullptr)) {
      message = Format(messages::kDiskFullWriting, final.c_str());
      return false;
    }
  }
  // Their names reach the disk before the commit record does: a record that survives a power cut
  // finds every temporary it names.
  if (!gameFiles_.empty() && (InjectedFault(FileOp::Sync, game_) || !os::SyncFolder(game_))) {
    message = Format(messages::kDiskFullWriting, (game_ + gameFiles_.front().first).c_str());
    return false;
  }
  return true;
}

bool CStagedRun::WriteCommitRecord(std::string& message) {
  Entry stage;
  if (!os::Stat(stage_, stage)) {
    message = Format(messages::kFailedToOpenForWriting, real_.c_str());
    return false;
  }
  // The staged folder by its identity, then the game files whose temporaries go with it.
  std::string text = "tc-commit\n" + std::to_string(stage.volume) + " " + std::to_string(stage.id) + "\n";
  for (const auto& file : gameFiles_) text += file.first + "\n";
  const std::string temporary = record_ + ".new";
  os::RemoveFile(temporary);
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!staged_files::WriteNew(temporary, bytes, nullptr) || !Rename(temporary, record_) || !os::SyncFolder(tracks_)) {
    os::RemoveFile(temporary);
    os::RemoveFile(record_);
    message = Format(messages::kDiskFullWriting, real_.c_str());
    return false;
  }
  return true;
}

bool CStagedRun::RollForward(std::string& message) {
  ByteBuffer record;
  if (!os::ReadFileBytes(record_, record)) {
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
  // A record cut short was never renamed into place, so a record without its header is not ours.
  if (lines.size() < 2 || lines[0] != "tc-commit") {
    message = Format(messages::kDamagedCommitRecord, record_.c_str());
    return false;
  }
  unsigned long long volume = 0, id = 0;
  if (std::sscanf(lines[1].c_str(), "%llu %llu", &volume, &id) != 2) {
    message = Format(messages::kDamagedCommitRecord, record_.c_str());
    return false;
  }
  const auto isNew = [&](const std::string& path) {
    Entry entry;
    return os::Stat(path, entry) && entry.volume == volume && entry.id == id;
  };
  message = Format(messages::kDiskFullWriting, real_.c_str());
  if (!isNew(real_)) {
    if (!isNew(stage_)) {
      // The staged folder is gone (removed by hand): nothing can be completed, so the old track
      // stays and the record with its temporary files goes.
      for (std::size_t i = 2; i < lines.size(); ++i) os::RemoveFile(GameTemporary(lines[i]));
      os::RemoveFile(record_);
      message.clear();
      return true;
    }
    if (Exists(real_) ? !SwapIn(stage_, real_, old_) : !RenameFolder(stage_, real_)) return false;
  }
  if (!os::SyncFolder(tracks_)) return false;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string temporary = GameTemporary(lines[i]);
    if (Exists(temporary) && !Rename(temporary, game_ + lines[i])) {
      message = Format(messages::kDiskFullWriting, (game_ + lines[i]).c_str());
      return false;
    }
  }
  if (!os::SyncFolder(game_)) return false;
  RemoveTree(stage_);  // after a swap: the old track folder
  RemoveTree(old_);
  os::RemoveFile(record_);
  os::SyncFolder(tracks_);
  message.clear();
  return true;
}

bool CStagedRun::Commit(std::string& message) {
  if (stage_.empty()) return true;
  EndStageRedirect();
  activeRun = nullptr;
  if (!WriteKeptFiles(message)) return false;
  if (!SyncTree(stage_)) {
    message = Format(messages::kDiskFullWriting, real_.c_str());
    return false;
  }
  if (!WriteGameTemporaries(message) || !WriteCommitRecord(message)) return false;
  committed_ = true;
  // From the commit record on the new track is decided: a step that fails once is tried again,
  // and what is still left then is finished by the next run of the track.
  if (RollForward(message) || RollForward(message)) return true;
  message += messages::kNextRunCompletes;
  return false;
}

// The files the run kept in memory go to their places in the staging folder, each synced; a file
// that cannot be written fails the run with its name, before anything of the track has changed.
// All are written before the first is synced: their writing to the disk then overlaps, and the
// syncs wait for it (and for the journal) about once instead of once per file.
bool CStagedRun::WriteKeptFiles(std::string& message) {
  const std::vector<staged_files::FilePtr> files = staged_files::All();
  const auto fail = [&](const staged_files::FilePtr& file) {
    const std::string shown = real_ + file->path.substr(stage_.size());
    message = Format(messages::kDiskFullWriting, shown.c_str());
    return false;
  };
  for (const auto& file : files) {
    ByteBuffer holder;
    Bytes bytes;
    if (!staged_files::View(*file, holder, bytes) || !staged_files::WriteNew(file->path, bytes, nullptr, false))
      return fail(file);
  }
  for (const auto& file : files)
    if (!staged_files::SyncNew(file->path)) return fail(file);
  staged_files::End();
  return true;
}

void CStagedRun::Hold(std::unique_ptr<CFileLock> lock) { heldLocks_.push_back(std::move(lock)); }

void HoldUntilRunEnds(std::unique_ptr<CFileLock>& lock) {
  if (activeRun && lock) activeRun->Hold(std::move(lock));
}

bool ReplaceGameFile(const std::string& path, Bytes bytes) {
  const std::string resolved = ResolvePath(path);
  std::string message;
  if (activeRun) {
    if (activeRun->Defer(resolved, bytes, message)) return true;
    NoteFileFailure(path, message);
    return false;
  }
  Entry entry;
  const bool exists = os::Stat(resolved, entry);
  if (exists && entry.kind != Kind::File) {
    NoteFileFailure(path, Format(messages::kWriteNotARegularFile, path.c_str()));
    return false;
  }
  static std::mutex nameLock;  // temporary names are unique per process and thread
  static unsigned counter = 0;
  std::string temporary;
  {
    std::lock_guard<std::mutex> guard(nameLock);
    temporary = FolderPart(resolved) + "." + LastComponent(resolved) + ".tc-new" + os::ProcessNumber() + "-" +
                std::to_string(++counter);
  }
  if (!staged_files::WriteNew(temporary, bytes, exists ? &entry : nullptr) || !Rename(temporary, resolved)) {
    os::RemoveFile(temporary);
    NoteFileFailure(path, Format(messages::kDiskFullWriting, path.c_str()));
    return false;
  }
  os::SyncFolder(FolderPart(resolved));
  return true;
}

void AllowStagedMemory(std::uint64_t bytes) { staged_files::AllowMemory(bytes); }

bool PrepareStagedOutput(const std::string& resolvedPath, bool replace) {
  Entry entry;
  if (!os::Stat(resolvedPath, entry)) return true;
  if (entry.kind != Kind::File) return false;
  // A read-only file is not replaced, since that would write it after all. Its attributes may
  // still change, and an update in place is refused by the open itself, as outside the staging.
  if (replace) {
    if (!os::Writable(resolvedPath, entry) || !os::RemoveFile(resolvedPath)) return false;
    NoteRemoved(resolvedPath);
    return true;
  }
  if (entry.links <= 1) return true;
  // A file updated in place gets a copy of its own first.
  const std::string copy = resolvedPath + ".tc-copy";
  os::RemoveFile(copy);
  if (!os::CopyNewFile(resolvedPath, copy, entry) || !os::MoveOver(copy, resolvedPath)) {
    os::RemoveFile(copy);
    return false;
  }
  return true;
}

bool CStagedRun::Lock(std::string& message) {
  bool busy = false;
  if (os::TakeLockFile(lock_, lockHandle_, busy)) return true;
  lockHandle_ = -1;
  message = busy ? Format(messages::kTrackIsLocked, real_.c_str(), lock_.c_str())
                 : Format(messages::kFailedToOpenForWriting, lock_.c_str());
  return false;
}

void CStagedRun::Unlock() {
  if (lockHandle_ < 0) return;
  os::ReleaseLockFile(lock_, lockHandle_);
  lockHandle_ = -1;
}

}  // namespace tc
