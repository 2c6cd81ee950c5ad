// Saving a file whole: what saves killed part way leave, and the next save's sweep of it;
// the lock that keeps a save in progress from being swept; saves through links.
#include "platform/fileio/savefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

bool isLeftover(const std::string& name) {
  return name.size() == 18 && name.rfind(".save-", 0) == 0 && name.substr(14) == ".tmp";
}

int leftovers(const fs::path& folder) {
  int n = 0;
  for (const std::string& name : namesIn(folder)) n += isLeftover(name);
  return n;
}

bool save(const fs::path& target, const std::string& bytes) {
  SaveFile out;
  if (!out.open(target.string())) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), out.stream());
  return out.commit();
}

saveFileFaults::Step killAt = saveFileFaults::Step::none;
void killHere(saveFileFaults::Step step) {
  if (step == killAt) ::raise(SIGKILL);
}

// A save in a child process that is killed at `step` (none: once half of its bytes are
// written, before it commits).
void killedSave(const fs::path& target, const std::string& bytes, saveFileFaults::Step step) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    killAt = step;
    saveFileFaults::onStep(killHere);
    SaveFile out;
    if (!out.open(target.string())) ::_exit(2);
    std::fwrite(bytes.data(), 1, bytes.size() / 2, out.stream());
    std::fflush(out.stream());
    if (step == saveFileFaults::Step::none) ::raise(SIGKILL);
    std::fwrite(bytes.data() + bytes.size() / 2, 1, bytes.size() - bytes.size() / 2, out.stream());
    out.commit();
    ::_exit(3);  // not reached: the hook kills it first
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

class SaveFileTest : public ::testing::Test {
 protected:
  fs::path dir = fs::absolute("saves");
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directory(dir);
  }
  void TearDown() override {
    saveFileFaults::onStep(nullptr);
    saveFileFaults::clear();
    fs::remove_all(dir);
  }
};

// A save killed at any step leaves its temporary file and the earlier file as it was; the
// next save into the folder removes every such leftover and writes its file whole.
TEST_F(SaveFileTest, SavesKilledAtAnyStepLeaveNothingAfterTheNextSave) {
  using saveFileFaults::Step;
  const std::string earlier = "the user's earlier file\n";
  const std::string bytes(300000, 'r');
  const struct {
    const char* name;
    Step step;
  } kills[] = {
      {"temporary file made", Step::open}, {"half written", Step::none}, {"before the sync", Step::sync},
      {"before the close", Step::close},   {"before the rename", Step::rename},
  };
  for (const auto& k : kills) {
    SCOPED_TRACE(k.name);
    std::ofstream(dir / "data.txt", std::ios::binary) << earlier;
    killedSave(dir / "data.txt", bytes, k.step);
    EXPECT_EQ(leftovers(dir), 1);
    EXPECT_EQ(slurp(dir / "data.txt"), earlier);
    // Another file's save in the same folder sweeps it.
    ASSERT_TRUE(save(dir / "other.csv", "x"));
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"data.txt", "other.csv"}));
    // So does the next save of the same file, which then replaces it whole.
    killedSave(dir / "data.txt", bytes, k.step);
    EXPECT_EQ(leftovers(dir), 1);
    ASSERT_TRUE(save(dir / "data.txt", bytes));
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"data.txt", "other.csv"}));
    EXPECT_EQ(slurp(dir / "data.txt"), bytes);
    fs::remove(dir / "other.csv");
  }
}

// A save in progress holds its temporary file locked: another save into the folder leaves
// it, and both end whole.
TEST_F(SaveFileTest, ASaveInProgressIsNotSwept) {
  SaveFile first;
  ASSERT_TRUE(first.open((dir / "a.txt").string()));
  std::fputs("first", first.stream());
  std::fflush(first.stream());
  ASSERT_EQ(leftovers(dir), 1);
  ASSERT_TRUE(save(dir / "b.txt", "second"));
  EXPECT_EQ(leftovers(dir), 1);
  ASSERT_TRUE(first.commit());
  EXPECT_EQ(slurp(dir / "a.txt"), "first");
  EXPECT_EQ(slurp(dir / "b.txt"), "second");
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"a.txt", "b.txt"}));
}

// The lock lasts to the rename, past the close of the file written: saves made at each of
// the commit's steps leave the temporary file of the save that is committing.
fs::path sweepFolder;
int sweepsMade = 0;
void saveBeside(saveFileFaults::Step step) {
  static bool inside = false;
  if (inside || step == saveFileFaults::Step::open) return;
  inside = true;
  (void)save(sweepFolder / ("beside-" + std::to_string(++sweepsMade) + ".txt"), "beside");
  inside = false;
}

TEST_F(SaveFileTest, TheLockLastsToTheRename) {
  sweepFolder = dir;
  sweepsMade = 0;
  saveFileFaults::onStep(saveBeside);
  ASSERT_TRUE(save(dir / "a.txt", "whole"));
  saveFileFaults::onStep(nullptr);
  EXPECT_EQ(sweepsMade, 3);  // at the sync, the close and the rename
  EXPECT_EQ(slurp(dir / "a.txt"), "whole");
  EXPECT_EQ(leftovers(dir), 0);
}

// Only the save's own pattern is swept, and only regular files: names that merely look
// alike, a folder and a link of that name stay (and the file a link names too).
TEST_F(SaveFileTest, TheSweepTakesOnlyUnlockedFilesOfItsOwnPattern) {
  const char* kept[] = {".save-1234567.tmp",  ".save-123456789.tmp", ".save-1234567g.tmp", ".save-ABCDEF12.tmp",
                        ".save-12345678.tmpx", "save-12345678.tmp",   ".save-12345678.tm",  ".xlsx.tmp",
                        "data.txt"};
  for (const char* name : kept) std::ofstream(dir / name) << name;
  fs::create_directory(dir / ".save-0000000a.tmp");
  std::ofstream(dir / "linked.txt") << "linked";
  fs::create_symlink(dir / "linked.txt", dir / ".save-0000000b.tmp");
  std::ofstream(dir / ".save-0badcafe.tmp") << "left by a killed save";
  ASSERT_TRUE(save(dir / "new.txt", "new"));
  std::set<std::string> want(std::begin(kept), std::end(kept));
  want.insert({".save-0000000a.tmp", ".save-0000000b.tmp", "linked.txt", "new.txt"});
  EXPECT_EQ(namesIn(dir), want);
  EXPECT_EQ(slurp(dir / "linked.txt"), "linked");
}

// A save through a link writes the file the link names, also one that does not exist yet
// (a dangling link, or a link to a link to it), and keeps every link; a loop of links is
// refused with the system's reason and changes nothing.
TEST_F(SaveFileTest, SavesThroughLinksWriteTheirTargetsAndKeepTheLinks) {
  fs::create_directory(dir / "runs");
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it names
    const char* target;                                       // the file written
  } cases[] = {
      {"dangling, relative", {{"latest.txt", "runs/today.txt"}}, "runs/today.txt"},
      {"dangling, absolute", {{"latest.txt", (dir / "runs/abs.txt").string()}}, "runs/abs.txt"},
      {"relative from the link's folder", {{"runs/latest.txt", "../up.txt"}}, "up.txt"},
      {"a link to a dangling link", {{"latest.txt", "middle.txt"}, {"middle.txt", "runs/end.txt"}}, "runs/end.txt"},
      {"a link to an existing file", {{"latest.txt", "runs/there.txt"}}, "runs/there.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.target) == "runs/there.txt") std::ofstream(dir / c.target) << "earlier";
    for (const auto& [link, to] : c.links) fs::create_symlink(to, dir / link);
    const fs::path through = dir / c.links.front().first;
    ASSERT_TRUE(save(through, "saved through a link"));
    EXPECT_EQ(slurp(dir / c.target), "saved through a link");
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
      EXPECT_EQ(fs::read_symlink(dir / link), to) << link;
    }
    EXPECT_EQ(leftovers(dir), 0);
    EXPECT_EQ(leftovers(dir / "runs"), 0);
    for (const auto& [link, to] : c.links) fs::remove(dir / link);
    fs::remove(dir / c.target);
  }
  fs::create_symlink("b.txt", dir / "a.txt");
  fs::create_symlink("a.txt", dir / "b.txt");
  SaveFile out;
  EXPECT_FALSE(out.open((dir / "a.txt").string()));
  EXPECT_EQ(out.reason(), std::strerror(ELOOP));
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"a.txt", "b.txt", "runs"}));
  EXPECT_TRUE(fs::is_symlink(dir / "a.txt"));
}

}  // namespace
