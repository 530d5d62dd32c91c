/*
 * Wraps another IOsFiles so that a test can make a chosen operation fail, end the process or cut
 * the power. The forwarding methods that count ask Allow first, call inner_ only if it agrees, and
 * report a successful change of files or names to Done. CPowerCutFiles uses Done to keep a tree of
 * nodes, where node 0 is the root and each node holds both a current and a synced state. Once the
 * run is over, DropUnsynced rebuilds the folder on disk from the synced half of that tree.
 */
#include "tests/support/platform_fault_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform/text.h"

namespace tc::test {

namespace {
ByteBuffer Joined(std::span<const Bytes> parts) {
  ByteBuffer bytes;
  for (const Bytes part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}
Status Refused(const std::string& path) { return Status::Failed("Disk full writing " + path + "\n"); }
}  // namespace

bool CCountingFiles::ListFolder(const std::string& folder, std::vector<std::string>& names) {
  return Allow("list", folder) && inner_.ListFolder(folder, names);
}

bool CCutListingFiles::ListFolder(const std::string& folder, std::vector<std::string>& names) {
  const std::string path = ToLower(WithoutTrailingSep(folder)), end = ToLower(WithoutTrailingSep(folder_));
  listed.push_back(folder);
  if (!CCountingFiles::ListFolder(folder, names)) return false;
  // The conditions run from left to right, so seen_ counts just the matching listings that
  // succeeded. With nth_ 2, the first match is returned in full and the second is cut.
  if (path.size() < end.size() || path.compare(path.size() - end.size(), end.size(), end) != 0 || ++seen_ != nth_)
    return true;
  ++cut;
  // The division rounds down: five names leave two, and a single name leaves none.
  names.resize(names.size() / 2);
  return false;
}

bool CCountingFiles::MakeFolder(const std::string& path, bool keepPrivate) {
  if (!Allow("make folder", path) || !inner_.MakeFolder(path, keepPrivate)) return false;
  Done("make folder", path);
  return true;
}

bool CCountingFiles::SyncFolder(const std::string& folder) {
  if (!Allow("sync folder", folder) || !inner_.SyncFolder(folder)) return false;
  Done("sync folder", folder);
  return true;
}

bool CCountingFiles::WriteNewFile(const std::string& path, std::span<const Bytes> parts, const os::Entry* like,
                                  bool sync) {
  if (!Allow("write new", path) || !inner_.WriteNewFile(path, parts, like, sync)) return false;
  // Done reads written_ and synced_, so both are set before it is called, and only after the write
  // has succeeded.
  written_ = Joined(parts);
  synced_ = sync;
  Done("write new", path);
  return true;
}

Status CCountingFiles::WriteFile(const std::string& path, std::span<const Bytes> parts) {
  if (!Allow("write", path)) return Refused(path);
  Status written = inner_.WriteFile(path, parts);
  if (!written) return written;
  written_ = Joined(parts);
  // The bytes of a plain write count as unsynced until SyncFile or FlushIfWritten reports
  // otherwise.
  synced_ = false;
  Done("write", path);
  return written;
}

bool CCountingFiles::SyncFile(const std::string& path) {
  if (!Allow("sync", path) || !inner_.SyncFile(path)) return false;
  synced_ = true;
  Done("sync", path);
  return true;
}

bool CCountingFiles::ReadFileBytes(const std::string& path, ByteBuffer& out) {
  return Allow("read", path) && inner_.ReadFileBytes(path, out);
}

Status CCountingFiles::ReadFile(const std::string& path, ByteBuffer& out) {
  if (!Allow("read", path)) return Status::Failed("Failed To Open " + path + " For Reading");
  return inner_.ReadFile(path, out);
}

Status CCountingFiles::ReadFile(const std::string& path, CLargeBuffer& out, unsigned readers) {
  if (!Allow("read", path)) return Status::Failed("Failed To Open " + path + " For Reading");
  return inner_.ReadFile(path, out, readers);
}

bool CCountingFiles::CopyNewFile(const std::string& from, const std::string& to, const os::Entry& like) {
  if (!Allow("copy", to) || !inner_.CopyNewFile(from, to, like)) return false;
  Done("copy", to, from);
  return true;
}

bool CCountingFiles::CloneFile(const std::string& from, const std::string& to, const os::Entry& like) {
  if (!Allow("clone", to) || !inner_.CloneFile(from, to, like)) return false;
  Done("clone", to, from);
  return true;
}

bool CCountingFiles::SetReadOnly(const std::string& path, bool readOnly) {
  return Allow("attributes", path) && inner_.SetReadOnly(path, readOnly);
}

bool CCountingFiles::MoveOver(const std::string& from, const std::string& to) {
  if (!Allow("rename", to) || !inner_.MoveOver(from, to)) return false;
  Done("rename", to, from);
  return true;
}

bool CCountingFiles::MoveFolder(const std::string& from, const std::string& to) {
  if (!Allow("rename", to) || !inner_.MoveFolder(from, to)) return false;
  Done("rename", to, from);
  return true;
}

os::Exchange CCountingFiles::ExchangeFolders(const std::string& a, const std::string& b) {
  if (!Allow("exchange", b)) return os::Exchange::Failed;
  const os::Exchange exchanged = inner_.ExchangeFolders(a, b);
  // Only a completed exchange is reported; after any other outcome the recorded names stay as they
  // were.
  if (exchanged == os::Exchange::Done) Done("exchange", b, a);
  return exchanged;
}

bool CCountingFiles::RemoveFile(const std::string& path) {
  if (!Allow("remove", path) || !inner_.RemoveFile(path)) return false;
  Done("remove", path);
  return true;
}

bool CCountingFiles::RemoveEmptyFolder(const std::string& path) {
  if (!Allow("remove", path) || !inner_.RemoveEmptyFolder(path)) return false;
  Done("remove", path);
  return true;
}

bool CCountingFiles::RemoveTree(const std::string& path) {
  if (!Allow("remove", path) || !inner_.RemoveTree(path)) return false;
  Done("remove", path);
  return true;
}

bool CCountingFiles::FlushIfWritten(const std::string& path, const os::Entry& entry) {
  if (!Allow("sync", path) || !inner_.FlushIfWritten(path, entry)) return false;
  // For a file with more than one link the flush is not recorded, so a later cut still gives back
  // its earlier synced bytes. The caller gets true either way.
  synced_ = entry.links <= 1;
  if (synced_) Done("sync", path);
  return true;
}

bool CCountingFiles::TakeLockFile(const std::string& path, std::intptr_t& handle, bool& busy) {
  // Cleared first, so that a refused operation does not look like a lock held by someone else.
  busy = false;
  if (!Allow("lock", path) || !inner_.TakeLockFile(path, handle, busy)) return false;
  // The lock file is recorded as empty and unsynced; without this, Done would give it the bytes of
  // the last write.
  written_.clear();
  synced_ = false;
  Done("lock", path);
  return true;
}

void CCountingFiles::ReleaseLockFile(const std::string& path, std::intptr_t handle) {
  // Always let go of the lock itself; the name goes only while the power is on.
  const bool on = Allow("unlock", path);
  inner_.ReleaseLockFile(path, handle);
  if (on) Done("remove", path);
}

bool CFaultFiles::Allow(const char* op, const std::string& path) {
  // calls is already 1 at the first comparison, so failAt_ 0 never matches. The test is for
  // equality, so just one operation fails and the later ones go ahead.
  if (++calls != failAt_) return true;
  // _Exit runs no destructors or exit handlers, so the folder stays as it was just before this
  // operation.
  if (at_ == At::Exit) std::_Exit(kExitCode);
  failedOp = op;
  failedPath = path;
  return false;
}

CPowerCutFiles::CPowerCutFiles(IOsFiles& inner, const std::string& root, int cutAt)
    : CCountingFiles(inner), root_(WithoutTrailingSep(root)), cutAt_(cutAt) {
  Load(root_);
}

int CPowerCutFiles::Load(const std::string& path) {
  // Nodes are referred to by index, because the nested Load calls grow nodes_ and can move its
  // elements. The root is loaded first and so gets 0.
  const int id = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  if (std::filesystem::is_directory(path)) {
    nodes_[id].folder = true;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      const std::string name = entry.path().filename().string();
      const int child = Load(WithTrailingSep(path) + name);
      nodes_[id].names[name] = child;
    }
    nodes_[id].syncedNames = nodes_[id].names;
  } else {
    std::ifstream in(path, std::ios::binary);
    nodes_[id].bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    nodes_[id].synced = nodes_[id].bytes;
  }
  return id;
}

bool CPowerCutFiles::Allow(const char* op, const std::string& path) {
  // Once the power is gone calls no longer rises, and failedOp and failedPath keep naming the
  // operation that met the cut.
  if (cut_) return false;
  if (++calls == cutAt_) {
    cut_ = true;
    failedOp = op;
    failedPath = path;
    return false;
  }
  return true;
}

int CPowerCutFiles::Parent(const std::string& path, std::string& name) const {
  const std::string p = WithoutTrailingSep(path);
  // The separator test keeps out a sibling with a longer name: with root /t/r, the path /t/rx/a is
  // rejected. The root itself also gives -1, as its parent is not followed.
  if (p.size() <= root_.size() || p.compare(0, root_.size(), root_) != 0 || !IsSep(p[root_.size()])) return -1;
  int node = 0;
  std::size_t pos = root_.size() + 1;
  for (;;) {
    std::size_t next = pos;
    while (next < p.size() && !IsSep(p[next])) ++next;
    const std::string part = p.substr(pos, next - pos);
    // The last part is returned without a lookup, since Done also asks for names that are not
    // recorded yet. For /t/r/a/b.txt, "a" is looked up in node 0 and "b.txt" comes back with the
    // node of a.
    if (next >= p.size()) {
      name = part;
      return node;
    }
    const auto found = nodes_[node].names.find(part);
    if (found == nodes_[node].names.end()) return -1;
    node = found->second;
    pos = next + 1;
  }
}

int CPowerCutFiles::NodeAt(const std::string& path) const {
  std::string name;
  const int parent = Parent(path, name);
  if (parent < 0) return WithoutTrailingSep(path) == root_ ? 0 : -1;
  const auto found = nodes_[parent].names.find(name);
  return found == nodes_[parent].names.end() ? -1 : found->second;
}

void CPowerCutFiles::Done(const char* opName, const std::string& path, const std::string& other) {
  const std::string op = opName;
  std::string name;
  const int parent = Parent(path, name);
  // Both syncs are handled before the check of the parent, because the root has none but can be
  // synced itself.
  if (op == "sync folder") {
    const int node = NodeAt(path);
    // This lets creations, renames and removals in this one folder survive a cut. The bytes of its
    // files and the names in its subfolders need syncs of their own.
    if (node >= 0) nodes_[node].syncedNames = nodes_[node].names;
    return;
  }
  if (op == "sync") {
    const int node = NodeAt(path);
    if (node >= 0) nodes_[node].synced = nodes_[node].bytes;
    return;
  }
  if (op == "rename" || op == "exchange") {
    std::string fromName;
    const int fromParent = Parent(other, fromName);
    // The node is looked up before its old name is erased. It keeps its index, so its synced state
    // travels with it: if a.tmp is written unsynced, renamed to a and the folder is then synced,
    // the cut leaves an empty a.
    const int moved = NodeAt(other);
    if (op == "exchange") {
      const int there = NodeAt(path);
      if (moved >= 0 && there >= 0 && parent >= 0 && fromParent >= 0) {
        nodes_[parent].names[name] = moved;
        nodes_[fromParent].names[fromName] = there;
      }
      return;
    }
    if (fromParent >= 0) nodes_[fromParent].names.erase(fromName);
    if (parent >= 0 && moved >= 0) nodes_[parent].names[name] = moved;
    return;
  }
  if (parent < 0) return;
  if (op == "remove") {
    // Only the name goes. The node stays in nodes_, so a removal without a later sync of the
    // parent folder is undone by the cut, for a folder together with the synced tree below it.
    nodes_[parent].names.erase(name);
    return;
  }
  if (op == "clone") {
    os::Entry from, to;
    const int source = NodeAt(other);
    // Equal ids mean that the clone is a second name of the same file, so both names share one
    // node and a sync through either covers both. Otherwise the clone gets its own node below,
    // with its bytes unsynced.
    if (source >= 0 && inner_.Stat(other, from) && inner_.Stat(path, to) && from.id == to.id) {
      nodes_[parent].names[name] = source;
      return;
    }
  }
  const int id = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  Node& node = nodes_[id];
  if (op == "make folder") {
    node.folder = true;
  } else if (op == "clone" || op == "copy") {
    const int source = NodeAt(other);
    if (source >= 0) node.bytes = nodes_[source].bytes;
  } else {
    node.bytes = written_;
    if (synced_) node.synced = node.bytes;
  }
  if (op == "write") {
    // Created or truncated in place: the file keeps its identity.
    const auto known = nodes_[parent].names.find(name);
    if (known != nodes_[parent].names.end()) {
      // The synced bytes are left alone, so a cut before the next sync brings back the old
      // contents. The node added above is not needed then; as it is the last one, dropping it
      // shifts no other index.
      nodes_[known->second].bytes = written_;
      nodes_.pop_back();
      return;
    }
  }
  nodes_[parent].names[name] = id;
}

// Every file and folder below the node is moved to the holding folder under its number (a folder
// once emptied), so nothing loses its identity on the disk.
void CPowerCutFiles::Empty(int node, const std::string& path, const std::string& holding, std::vector<bool>& held) {
  for (const auto& [name, child] : nodes_[node].names) {
    const std::string at = WithTrailingSep(path) + name;
    std::error_code error;
    // symlink_status looks at the name itself, so a link whose target is gone still counts as
    // present.
    if (!std::filesystem::exists(std::filesystem::symlink_status(at, error))) continue;
    if (nodes_[child].folder) Empty(child, at, holding, held);
    if (held[child]) {
      std::filesystem::remove(at, error);  // a second name of a file held already
      continue;
    }
    std::filesystem::rename(at, WithTrailingSep(holding) + std::to_string(child));
    held[child] = true;
  }
}

// The synced names below the node put back, each file with its synced bytes.
void CPowerCutFiles::Fill(int node, const std::string& path, const std::string& holding, std::vector<bool>& held,
                          std::vector<std::string>& placed) {
  for (const auto& [name, child] : nodes_[node].syncedNames) {
    const std::string at = WithTrailingSep(path) + name;
    const std::string kept = WithTrailingSep(holding) + std::to_string(child);
    // A file can have two synced names, for instance after a move from folder x to y when only y
    // was synced. It is placed once and linked under the second name.
    if (!placed[child].empty()) {
      std::filesystem::create_hard_link(placed[child], at);
      continue;
    }
    if (held[child]) {
      std::filesystem::rename(kept, at);
      held[child] = false;
    } else if (nodes_[child].folder) {
      // A folder whose removal was not synced is no longer on the disk, so it is made anew before
      // its contents are filled in.
      std::filesystem::create_directory(at);
    }
    placed[child] = at;
    if (nodes_[child].folder) {
      Fill(child, at, holding, held, placed);
    } else {
      std::error_code error;
      // A read-only file could not be opened for writing. The error is ignored because a file that
      // was removed does not exist until the next line creates it.
      std::filesystem::permissions(at, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, error);
      std::ofstream out(at, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(nodes_[child].synced.data()),
                static_cast<std::streamsize>(nodes_[child].synced.size()));
    }
  }
}

void CPowerCutFiles::DropUnsynced(const std::string& holding) {
  std::vector<bool> held(nodes_.size(), false);
  std::vector<std::string> placed(nodes_.size());
  // Empty has to finish first: Fill takes its files from the holding folder and needs their old
  // names to be free.
  Empty(0, root_, holding, held);
  Fill(0, root_, holding, held, placed);
  // Whatever is still held had no synced name leading to it, so it is lost in the cut.
  for (const auto& entry : std::filesystem::directory_iterator(holding)) std::filesystem::remove_all(entry.path());
}

}  // namespace tc::test
