// Writing a user's file whole or not at all. The bytes go to a temporary file in the
// target's own folder; commit() flushes it to the disk and renames it over the target, so
// a failure at any step leaves an earlier file as it was and no partial file under any
// name. A link is followed: the file it names is replaced (or made, for a link to a file
// that does not exist yet) and the link stays. The temporary file is locked while it is
// written; a save removes the unlocked ones that saves killed before their rename left in
// its folder.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class SaveFile {
 public:
  SaveFile() = default;
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;
  ~SaveFile() { discard(); }

  // Checks the target (an existing one must be a regular file the user may write) and
  // creates the temporary file beside it. False with reason() set.
  bool open(const std::string& target);
  // The temporary file's stream, valid between open() and commit() or discard().
  std::FILE* stream() const { return stream_; }
  // Flushes, syncs and closes the temporary file, then renames it over the target.
  // False with reason() set; the temporary file is then gone.
  bool commit();
  // Drops the temporary file (a file never committed is dropped by the destructor too).
  // `err`, when not 0, is the system error that made the caller give up: reason() says it.
  void discard(int err = 0);

  // Why the last step failed: the system's error text, or "not a regular file".
  const std::string& reason() const { return reason_; }

 private:
  bool fail(int err);
  void releaseLock();

  std::string target_, temp_, reason_;
  std::FILE* stream_ = nullptr;
  int fd_ = -1;
  int lockFd_ = -1;  // the temporary file's lock, held from its making to the rename
};

// Tests: the next save fails at one step with a system error, as a full disk or a broken
// medium would make it fail. A write fails once `afterBytes` bytes have gone out.
namespace saveFileFaults {
enum class Step { none, open, write, sync, close, rename };
void inject(Step step, int err, std::size_t afterBytes = 0);
void clear();
// Tests: `hook` is called with each step a save reaches: open once the temporary file is
// made, then sync, close and rename just before they are done (a test kills a save there).
using StepHook = void (*)(Step);
void onStep(StepHook hook);
}  // namespace saveFileFaults
