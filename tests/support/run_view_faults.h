// The file faults a test sets in TestFileFaults(), injected where a run's converter meets its view:
// a file the predicate names cannot be created ("Failed To Open … For Writing"), or every write to
// it fails as a full disk would ("Disk full writing …"). Both are noted with the run's view, as the
// view notes its own failures. Hand one to a run as RunOptions::filesProxy, or put it over
// DirectFiles() for a converter or an installer driven outside a run.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "convert/run_context.h"
#include "convert/run_files.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc::test {

// The paths the predicates see are the ones the user knows (letter case as on the disk).
struct FileFaults {
  std::function<bool(const std::string& path)> failCreate;
  std::function<bool(const std::string& path)> failWrite;
};
inline FileFaults& TestFileFaults() {
  static FileFaults faults;
  return faults;
}

class CFaultyView final : public CRunFilesProxy {
 public:
  Status Write(const std::string& path, Bytes bytes) override {
    if (Status refused = Refused(path); !refused) return refused;
    return CRunFilesProxy::Write(path, bytes);
  }
  Status Write(const std::string& path, ByteBuffer&& bytes) override {
    if (Status refused = Refused(path); !refused) return refused;
    return CRunFilesProxy::Write(path, std::move(bytes));
  }
  Status WriteParts(const std::string& path, const std::vector<Bytes>& parts) override {
    if (Status refused = Refused(path); !refused) return refused;
    return CRunFilesProxy::WriteParts(path, parts);
  }
  Status Copy(const std::string& src, const std::string& dst) override {
    if (!Refused(dst)) return Status::CannotOpen(Format(messages::kFailedToOpenForWriting, ShownPath(dst).c_str()));
    return CRunFilesProxy::Copy(src, dst);
  }

 private:
  // The predicates see the path as the user knows it, with the letter case found on the disk; the
  // messages name the file as the view's own messages do.
  Status Refused(const std::string& path) {
    auto* run = dynamic_cast<CRunContext*>(&Inner());
    const std::string known = run ? run->Shown(run->Resolve(path)) : ResolvePath(path);
    const FileFaults& faults = TestFileFaults();
    if (faults.failCreate && faults.failCreate(known)) {
      NoteFailure(known, Format(messages::kFailedToOpenForWriting, known.c_str()));
      return Status::CannotOpen(Format(messages::kFailedToOpenForWriting, ShownPath(path).c_str()));
    }
    if (faults.failWrite && faults.failWrite(known)) {
      const std::string message = Format(messages::kDiskFullWriting, ShownPath(path).c_str());
      NoteFailure(known, message);
      return Status::Failed(message);
    }
    return Status::Ok();
  }
};

}  // namespace tc::test
