// The run's context (see run_context.h): its file view over the system's files, the new files it
// keeps, its folder index, caps and failures.
#include "convert/run_context.h"

#include <algorithm>

#include "convert/messages.h"
#include "platform/ordered_work.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

// Where the system finds names without regard to case, and takes "/" for "\", a path has one key
// however it is spelled; elsewhere the resolved path is its own key.
std::string Key(const std::string& path) {
  if (!kWindowsPaths) return path;
  std::string key = ToLower(path);
  std::replace(key.begin(), key.end(), '/', kSep);
  return key;
}

bool Below(const std::string& path, const std::string& folder) {
  const std::string p = Key(path), f = Key(folder);
  return p.size() >= f.size() && p.compare(0, f.size(), f) == 0 && (p.size() == f.size() || IsSep(p[f.size()]));
}

// The message with the path on the disk replaced by the path as shown.
Status Reshown(const Status& status, const std::string& resolved, const std::string& shown) {
  if (status.ok() || status.IsCancelled()) return status;
  std::string message = status.message();
  if (resolved != shown)
    for (std::size_t at = message.find(resolved); at != std::string::npos;
         at = message.find(resolved, at + shown.size()))
      message.replace(at, resolved.size(), shown);
  if (status.IsNotFound()) return Status::NotFound(message);
  return status.IsCannotOpen() ? Status::CannotOpen(message) : Status::Failed(message);
}

Status Writing(const std::string& path) {
  return Status::CannotOpen(Format(messages::kFailedToOpenForWriting, path.c_str()));
}
Status Reading(const std::string& path) {
  return Status::CannotOpen(Format(messages::kFailedToOpenForReading, path.c_str()));
}

}  // namespace

CRunContext::CRunContext(IOsFiles& os, unsigned threads, const std::atomic<bool>* cancel)
    : os_(os), threads_(threads), cancel_(cancel), transaction_(os) {}

Status CRunContext::Begin(const std::string& targetFolder) {
  std::lock_guard guard(lock_);
  const std::string real = WithoutTrailingSep(ResolveLocked(WithoutTrailingSep(targetFolder)));
  if (Status begun = transaction_.Begin(real); !begun) return begun;
  if (transaction_.Staging()) {
    realParent_ = FolderPart(real);
    realName_ = LastComponent(real);
    folders_.clear();  // the stage now stands in the track folder's place
  }
  return Status::Ok();
}

Status CRunContext::Commit() {
  std::lock_guard guard(lock_);
  realParent_.clear();
  realName_.clear();
  folders_.clear();
  // All are written before the first is synced (the commit syncs the stage): their writing to the
  // disk then overlaps.
  return transaction_.Commit([&]() -> Status {
    for (const auto& [key, file] : newFiles_) {
      if (!os_.WriteNewFile(file.path, file.bytes, nullptr, file.readOnly) ||
          (file.readOnly && !os_.SetReadOnly(file.path, true))) {
        const std::string shown = transaction_.TrackFolder() + file.path.substr(transaction_.StageFolder().size());
        return Status::Failed(Format(messages::kDiskFullWriting, shown.c_str()));
      }
    }
    newFiles_.clear();
    memoryBytes_ = 0;
    return Status::Ok();
  });
}

void CRunContext::SetCaps(std::uint64_t maxBytes, std::uint64_t maxFiles) {
  std::lock_guard guard(lock_);
  maxBytes_ = maxBytes;
  maxFiles_ = maxFiles;
}

void CRunContext::AllowMemory(std::uint64_t bytes) {
  std::lock_guard guard(lock_);
  memoryBudget_ = std::max(memoryBudget_, bytes);
}

Status CRunContext::HoldUntilRunEnds(std::unique_ptr<CFileLock>& lock) {
  std::lock_guard guard(lock_);
  return lock ? transaction_.Hold(std::move(lock)) : Status::Ok();
}

void CRunContext::MarkReported(const std::string& path) {
  std::lock_guard guard(lock_);
  const std::string shown = ShownLocked(ResolveLocked(path));
  std::erase_if(failures_, [&](const auto& failure) {
    return EqualsNoCase(failure.first, path) || EqualsNoCase(failure.first, shown);
  });
}

void CRunContext::NoteFailure(const std::string& path, const std::string& message) {
  std::lock_guard guard(lock_);
  failures_.emplace_back(path, message);
}

std::vector<std::string> CRunContext::UnreportedFailures() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> messages;
  for (const auto& failure : failures_) messages.push_back(failure.second);
  return messages;
}

Status CRunContext::Failure(const std::string& shown, Status status) {
  if (!status.ok() && !status.IsNotFound()) failures_.emplace_back(shown, status.message());
  return status;
}

Status CRunContext::Failure(const std::string& shown, const Status& noted, Status returned) {
  (void)Failure(shown, noted);
  return returned;
}

Status CRunContext::UnlistedLocked(const std::string& shown) { return Failure(shown, Reading(ShownLocked(unlisted_))); }

std::string CRunContext::Resolve(const std::string& path) {
  std::lock_guard guard(lock_);
  return ResolveLocked(path);
}

std::string CRunContext::Shown(const std::string& resolved) const {
  std::lock_guard guard(lock_);
  return ShownLocked(resolved);
}

std::string CRunContext::ShownPath(const std::string& path) {
  std::lock_guard guard(lock_);
  return TellLocked(path);
}

std::string CRunContext::Tell(const std::string& path, const std::string& shown) {
  return kWindowsPaths ? path : shown;
}

std::string CRunContext::TellLocked(const std::string& path) { return Tell(path, ShownLocked(ResolveLocked(path))); }

bool CRunContext::InStage(const std::string& resolved) const {
  return transaction_.Staging() && !realName_.empty() && Below(resolved, transaction_.StageFolder());
}

std::string CRunContext::ShownLocked(const std::string& resolved) const {
  if (!InStage(resolved)) return resolved;
  return realParent_ + realName_ + resolved.substr(transaction_.StageFolder().size());
}

CRunContext::NewFile* CRunContext::FindNew(const std::string& resolved) {
  if (newFiles_.empty()) return nullptr;
  const auto found = newFiles_.find(Key(resolved));
  return found == newFiles_.end() ? nullptr : &found->second;
}

// The names of a folder as this run knows them: read once, then kept current with the run's own
// changes. Changes made by other programs during a run are not seen. Null when the folder cannot
// be listed.
CRunContext::FolderNames* CRunContext::Names(const std::string& folder) {
  const std::string at = folder.empty() ? "." : WithoutTrailingSep(folder);
  const std::string key = Key(WithTrailingSep(folder.empty() ? "." : folder));
  if (const auto known = folders_.find(key); known != folders_.end()) return &known->second;
  std::vector<std::string> names;
  os::Entry identity;
  if (!os_.ListFolder(at, names) || !os_.StatTarget(at, identity)) return nullptr;
  FolderNames folderNames{identity.volume, identity.id, {}};
  for (const auto& [fileKey, file] : newFiles_)
    if (Key(FolderPart(file.path)) == key) names.push_back(LastComponent(file.path));
  for (const auto& name : names) {
    auto& group = folderNames.byLower[ToLower(name)];
    const auto place = std::lower_bound(group.begin(), group.end(), name);
    if (place == group.end() || *place != name) group.insert(place, name);
  }
  return &folders_.emplace(key, std::move(folderNames)).first->second;
}

void CRunContext::ChangeNames(const std::string& resolved, bool add) {
  if (folders_.empty()) return;
  const std::string path = WithoutTrailingSep(resolved);
  const std::string folder = FolderPart(path);
  const std::string name = LastComponent(path);
  std::uint64_t volume = 0, id = 0;
  if (const auto known = folders_.find(Key(folder.empty() ? std::string(".") + kSep : folder));
      known != folders_.end()) {
    volume = known->second.volume;
    id = known->second.id;
  } else if (os::Entry entry; os_.StatTarget(folder.empty() ? "." : WithoutTrailingSep(folder), entry)) {
    volume = entry.volume;
    id = entry.id;
  } else {
    return;  // not a folder this run has read
  }
  for (auto& [key, names] : folders_) {
    if (names.volume != volume || names.id != id) continue;
    auto& group = names.byLower[ToLower(name)];
    const auto place = std::lower_bound(group.begin(), group.end(), name);
    if (add && (place == group.end() || *place != name)) group.insert(place, name);
    if (!add && place != group.end() && *place == name) group.erase(place);
    if (group.empty()) names.byLower.erase(ToLower(name));
  }
}

void CRunContext::NoteCreated(const std::string& resolved) { ChangeNames(resolved, true); }

void CRunContext::NoteRemoved(const std::string& resolved) { ChangeNames(resolved, false); }

// Component by component: an exact match wins, else the first case-insensitive match in byte
// order; a name that matches nothing is kept as given, and nothing below it is looked up. The
// target track folder, however spelt, leads to the stage.
std::string CRunContext::ResolveLocked(const std::string& path) {
  if (path.empty()) return path;
  const std::size_t root = RootLength(path);
  std::string resolved = path.substr(0, root);
  std::size_t pos = root;
  bool resolving = true;
  unresolved_ = false;
  while (pos <= path.size()) {
    std::size_t next = pos;
    while (next < path.size() && !IsSep(path[next])) ++next;
    std::string part = path.substr(pos, next - pos);
    const std::string sep = next < path.size() ? std::string(1, path[next]) : std::string();
    if (part.find_first_of("*?") != std::string::npos) resolving = false;
    if (!part.empty() && part != "." && part != ".." && resolving) {
      if (!realName_.empty() && Key(resolved) == Key(realParent_) && EqualsNoCase(part, realName_)) {
        resolved = transaction_.StageFolder() + sep;
        pos = next + 1;
        continue;
      }
      if (FolderNames* names = Names(resolved)) {
        const auto group = names->byLower.find(ToLower(part));
        if (group == names->byLower.end())
          resolving = false;
        else if (!std::binary_search(group->second.begin(), group->second.end(), part))
          part = group->second.front();
      } else {
        unresolved_ = os_.IsFolder(resolved.empty() ? "." : resolved);
        if (unresolved_) unlisted_ = resolved.empty() ? std::string(".") : WithoutTrailingSep(resolved);
        resolving = false;
      }
    }
    resolved += part + sep;
    pos = next + 1;
  }
  return resolved;
}

// A file that cannot be opened or read whole is noted as the user knows it, and named so in the
// result (as the caller gave it where the system ignores case).
Expected<ByteBuffer> CRunContext::ReadLocked(const std::string& path, const std::string& resolved,
                                             const std::string& shown) {
  if (unresolved_) return UnlistedLocked(shown);
  if (const NewFile* file = FindNew(resolved)) return file->bytes;
  ByteBuffer bytes;
  if (Status read = os_.ReadFile(resolved, bytes); !read)
    return read.IsNotFound() ? read : Failure(shown, Reshown(read, resolved, shown), Reading(Tell(path, shown)));
  return bytes;
}

Expected<ByteBuffer> CRunContext::Read(const std::string& path) {
  std::lock_guard guard(lock_);
  const std::string resolved = ResolveLocked(path);
  return ReadLocked(path, resolved, ShownLocked(resolved));
}

Expected<CLargeBuffer> CRunContext::ReadLarge(const std::string& path) {
  std::lock_guard guard(lock_);
  const std::string resolved = ResolveLocked(path);
  const std::string shown = ShownLocked(resolved);
  if (unresolved_) return UnlistedLocked(shown);
  if (const NewFile* file = FindNew(resolved)) return CLargeBuffer::CopyOf(file->bytes);
  CLargeBuffer bytes;
  const CWorkerShare share(threads_);
  if (Status read = os_.ReadFile(resolved, bytes, share.Workers()); !read)
    return read.IsNotFound() ? read : Failure(shown, Reshown(read, resolved, shown), Reading(Tell(path, shown)));
  return bytes;
}

Status CRunContext::Write(const std::string& path, Bytes bytes) {
  std::lock_guard guard(lock_);
  return WriteLocked(path, {bytes}, nullptr);
}

Status CRunContext::Write(const std::string& path, ByteBuffer&& bytes) {
  std::lock_guard guard(lock_);
  return WriteLocked(path, {Bytes(bytes)}, &bytes);
}

Status CRunContext::WriteParts(const std::string& path, const std::vector<Bytes>& parts) {
  std::lock_guard guard(lock_);
  return WriteLocked(path, parts, nullptr);
}

// A file of the stage is kept in memory while it fits; whole: the caller's buffer, taken over
// instead of copied. Anywhere else the file is written on the disk at once.
Status CRunContext::WriteLocked(const std::string& path, std::vector<Bytes> parts, ByteBuffer* whole) {
  const std::string resolved = ResolveLocked(path);
  const std::string shown = ShownLocked(resolved);
  if (unresolved_) return UnlistedLocked(shown);
  std::uint64_t size = 0;
  for (const Bytes part : parts) size += part.size();
  if (maxFiles_ && ++files_ > maxFiles_)
    return Failure(shown, Status::Failed(Format(messages::kTooManyOutputFiles, shown.c_str())));
  if (maxBytes_ && (bytes_ += size) > maxBytes_)
    return Failure(shown, Status::Failed(Format(messages::kTooMuchOutput, shown.c_str())));
  if (!InStage(resolved)) {
    if (Status written = os_.WriteFile(resolved, parts); !written)
      return Failure(shown, written, StartsWith(written.message(), "Disk full") ? written : Writing(Tell(path, shown)));
    NoteCreated(resolved);
    return Status::Ok();
  }
  NewFile* kept = FindNew(resolved);
  if (!kept) {
    // As the system would: a new file needs its folder, and a file of the old track linked into
    // the stage is replaced by one of its own, never written through.
    os::Entry parent;
    const std::string folder = WithoutTrailingSep(FolderPart(resolved));
    if ((Key(folder) != Key(transaction_.StageFolder()) &&
         !(os_.StatTarget(folder, parent) && parent.kind == os::Kind::Folder)) ||
        !transaction_.PrepareOutput(resolved, true))
      return Failure(shown, Writing(shown), Writing(Tell(path, shown)));
  }
  const std::uint64_t others = memoryBytes_ - (kept ? kept->bytes.size() : 0);
  if (size > kMemoryLimit || others + size > memoryBudget_) {
    if (kept) {
      memoryBytes_ = others;
      newFiles_.erase(Key(resolved));
    }
    if (!os_.WriteNewFile(resolved, parts, nullptr, false))
      return Failure(shown, Status::Failed(Format(messages::kDiskFullWriting, shown.c_str())));
    NoteCreated(resolved);
    return Status::Ok();
  }
  ByteBuffer bytes;
  if (whole) {
    bytes = std::move(*whole);
  } else {
    bytes.reserve(static_cast<std::size_t>(size));
    for (const Bytes part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  }
  NewFile& file = newFiles_[Key(resolved)];
  file.path = resolved;
  file.bytes = std::move(bytes);
  file.readOnly = false;
  memoryBytes_ = others + size;
  NoteCreated(resolved);
  return Status::Ok();
}

// Any failure of a source that is there, or of the copy, is the copy's "cannot open" (the note
// says which file it was).
Status CRunContext::Copy(const std::string& src, const std::string& dst) {
  std::lock_guard guard(lock_);
  const std::string from = ResolveLocked(src);
  Expected<ByteBuffer> bytes = ReadLocked(src, from, ShownLocked(from));
  if (!bytes) return bytes.status().IsNotFound() ? bytes.status() : Writing(TellLocked(dst));
  // Like the system's copy, the copy carries the source's read-only attribute.
  os::Entry entry;
  const NewFile* source = FindNew(from);
  const bool readOnly = source ? source->readOnly : os_.StatTarget(from, entry) && entry.readOnly;
  if (Status written = WriteLocked(dst, {Bytes(*bytes)}, &*bytes); !written) return Writing(TellLocked(dst));
  if (!readOnly) return Status::Ok();
  const std::string to = ResolveLocked(dst);
  if (NewFile* copy = FindNew(to)) {
    copy->readOnly = true;
    return Status::Ok();
  }
  if (os_.SetReadOnly(to, true)) return Status::Ok();
  const std::string shown = ShownLocked(to);
  return Failure(shown, Status::Failed(Format(messages::kFailedToChangeAttributes, shown.c_str())),
                 Writing(Tell(dst, shown)));
}

Status CRunContext::Delete(const std::string& path) {
  std::lock_guard guard(lock_);
  const std::string resolved = ResolveLocked(path);
  const auto failed = [&] {
    const std::string shown = ShownLocked(resolved);
    return Failure(shown, Status::Failed(Format(messages::kFailedToDelete, shown.c_str())),
                   Status::Failed(Format(messages::kFailedToDelete, Tell(path, shown).c_str())));
  };
  if (unresolved_) return UnlistedLocked(ShownLocked(resolved));
  if (NewFile* file = FindNew(resolved)) {
    memoryBytes_ -= file->bytes.size();
    newFiles_.erase(Key(resolved));
    NoteRemoved(resolved);
    return Status::Ok();
  }
  // A name the index of its folder lacks is not there: no look on the disk (a converter deletes
  // every output it holds, most of which never reached the disk).
  if (const auto folder = folders_.find(Key(FolderPart(resolved)));
      folder != folders_.end() && !folder->second.byLower.contains(ToLower(LastComponent(resolved))))
    return Status::NotFound();
  os::Entry entry;
  if (!os_.Stat(resolved, entry) || entry.kind == os::Kind::Folder) return Status::NotFound();
  if (!os_.RemoveFile(resolved)) return failed();
  NoteRemoved(resolved);
  return Status::Ok();
}

Status CRunContext::ClearReadOnly(const std::string& path) {
  std::lock_guard guard(lock_);
  const std::string resolved = ResolveLocked(path);
  if (NewFile* file = FindNew(resolved)) {
    file->readOnly = false;
    return Status::Ok();
  }
  os::Entry entry;
  if (!os_.StatTarget(resolved, entry) || !entry.readOnly) return Status::Ok();
  const std::string shown = ShownLocked(resolved);
  // In the stage the file first gets a copy of its own, so the old track's file keeps its
  // attributes.
  if ((InStage(resolved) && !transaction_.PrepareOutput(resolved, false)) || !os_.SetReadOnly(resolved, false))
    return Failure(shown, Status::Failed(Format(messages::kFailedToChangeAttributes, shown.c_str())),
                   Status::Failed(Format(messages::kFailedToChangeAttributes, Tell(path, shown).c_str())));
  return Status::Ok();
}

Status CRunContext::CreateFolder(const std::string& path) {
  std::lock_guard guard(lock_);
  const std::string resolved = WithoutTrailingSep(ResolveLocked(WithoutTrailingSep(path)));
  if (unresolved_) return UnlistedLocked(ShownLocked(resolved));
  os::Entry entry;
  if (!FindNew(resolved) && os_.StatTarget(resolved, entry) && entry.kind == os::Kind::Folder) return Status::Ok();
  const std::string shown = ShownLocked(resolved);
  if (FindNew(resolved) || !os_.MakeFolder(resolved, false))
    return Failure(shown, Writing(shown), Writing(Tell(path, shown)));
  NoteCreated(resolved);
  return Status::Ok();
}

Status CRunContext::ReplaceGameFile(const std::string& path, Bytes bytes) {
  std::lock_guard guard(lock_);
  const std::string resolved = ResolveLocked(path);
  const Status replaced =
      transaction_.Staging() ? transaction_.Defer(resolved, bytes) : ReplaceFileNow(os_, resolved, bytes);
  if (replaced) return replaced;
  const std::string told = Tell(path, ShownLocked(resolved));
  return Failure(told, Reshown(replaced, resolved, told), Writing(told));
}

bool CRunContext::FileExists(const std::string& path) {
  std::lock_guard guard(lock_);
  const std::string resolved = ResolveLocked(path);
  os::Entry entry;
  return FindNew(resolved) || (os_.StatTarget(resolved, entry) && entry.kind != os::Kind::Folder);
}

bool CRunContext::FolderExists(const std::string& path) {
  std::lock_guard guard(lock_);
  const std::string resolved = ResolveLocked(path);
  os::Entry entry;
  return !FindNew(resolved) && os_.StatTarget(resolved, entry) && entry.kind == os::Kind::Folder;
}

Expected<std::vector<FoundFile>> CRunContext::Find(const std::string& folder, const std::string& pattern) {
  std::lock_guard guard(lock_);
  std::vector<FoundFile> found;
  const std::string resolved = WithoutTrailingSep(ResolveLocked(folder.empty() ? std::string(".") : folder));
  std::vector<std::string> names;
  if (!os_.ListFolder(resolved, names)) {
    // A folder that is not there holds nothing; one that is there but cannot be read is a
    // failure of the run, not an empty folder.
    os::Entry entry;
    if (os_.StatTarget(resolved, entry)) {
      const std::string shown = ShownLocked(resolved);
      return Failure(shown, Reading(shown));
    }
    return found;
  }
  for (const auto& name : names) {
    if (!WildcardMatch(pattern, name)) continue;
    FoundFile f;
    f.name = name;
    os::Entry entry;
    if (os_.StatTarget(WithTrailingSep(resolved) + name, entry)) {
      f.isFolder = entry.kind == os::Kind::Folder;
      f.readOnly = entry.readOnly;
      f.size = entry.size;
    }
    found.push_back(std::move(f));
  }
  const std::string key = Key(WithTrailingSep(resolved));
  for (const auto& [fileKey, file] : newFiles_) {
    if (Key(FolderPart(file.path)) != key || !WildcardMatch(pattern, LastComponent(file.path))) continue;
    FoundFile f;
    f.name = LastComponent(file.path);
    f.readOnly = file.readOnly;
    f.size = file.bytes.size();
    found.push_back(std::move(f));
  }
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return LessNoCase(a.name, b.name); });
  return found;
}

}  // namespace tc
