// The folders of src/ in their order, bottom to top (the comment at the top of
// CMakeLists.txt): a file includes only headers of its own folder and of folders before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 10> kOrder{"common",  "core",    "platform", "base",  "link",
                                              "logview", "live",    "records",  "exports", "shell"};

// The rank of a path's first folder under src/; main.cpp stands above everything.
int rankOf(const std::string& folder) {
  const auto it = std::find(kOrder.begin(), kOrder.end(), folder);
  return it == kOrder.end() ? -1 : static_cast<int>(it - kOrder.begin());
}

struct Include {
  std::string file, header;
};

std::vector<Include> projectIncludes() {
  const fs::path src = fs::path(VETRA_SOURCE_DIR) / "src";
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::vector<Include> out;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h" && ext != ".c") continue;
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, include)) out.push_back({fs::relative(e.path(), src).string(), m[1]});
  }
  return out;
}

std::string firstFolder(const std::string& path) { return path.substr(0, path.find('/')); }

TEST(Layers, EveryFolderOfTheSourcesHasItsPlace) {
  for (const auto& e : fs::directory_iterator(fs::path(VETRA_SOURCE_DIR) / "src"))
    if (e.is_directory()) EXPECT_GE(rankOf(e.path().filename().string()), 0) << e.path() << " is not in the order";
}

TEST(Layers, NoFileIncludesAFolderAboveItsOwn) {
  const auto includes = projectIncludes();
  ASSERT_GT(includes.size(), 100u);
  for (const auto& i : includes) {
    if (i.file == "main.cpp") continue;  // the entry point stands on top
    const int own = rankOf(firstFolder(i.file));
    const std::string to = firstFolder(i.header);
    if (i.header.find('/') == std::string::npos) continue;  // a header beside the file
    const int target = rankOf(to);
    ASSERT_GE(target, 0) << i.file << " includes " << i.header << ", outside the folders of src/";
    EXPECT_LE(target, own) << i.file << " includes " << i.header << ", which lies above it";
  }
}

// The link's protocol files fill the logger store and the meter state and draw nothing:
// no header of the panels and controls, no control numbers. What they received is shown
// from above, through the hooks.
TEST(Layers, TheLinksProtocolFilesIncludeNoUiHeader) {
  const std::regex protocolFile(R"(^(link|reply|logger)\.(h|cpp)$)");
  const std::regex uiHeader(R"(^(platform/ui/|platform/qt/|base/uir\.h$))");
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(VETRA_SOURCE_DIR) / "src" / "link"))
    if (std::regex_match(e.path().filename().string(), protocolFile)) ++files;
  EXPECT_EQ(files, 6) << "the protocol files were not all found";
  for (const auto& i : projectIncludes())
    if (firstFolder(i.file) == "link" && std::regex_match(fs::path(i.file).filename().string(), protocolFile))
      EXPECT_FALSE(std::regex_search(i.header, uiHeader)) << i.file << " includes " << i.header;
}

TEST(Layers, PlainLogicIncludesNoToolkitOrSystemHeader) {
  const fs::path src = fs::path(VETRA_SOURCE_DIR) / "src";
  const std::regex systemInclude(R"(^\s*#\s*include\s+<(Q[A-Za-z]*|qcustomplot\.h|xlsxwriter.*|termios\.h|unistd\.h|fcntl\.h|sys/.*)>)");
  for (const char* folder : {"common", "core"})
    for (const auto& e : fs::recursive_directory_iterator(src / folder)) {
      std::ifstream in(e.path());
      std::string line;
      while (std::getline(in, line))
        EXPECT_FALSE(std::regex_search(line, systemInclude)) << e.path() << ": " << line;
    }
}

}  // namespace

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Each folder says what it holds: a README.md in every folder of src/ that holds sources.
TEST(FolderNotes, EveryFolderOfTheSourcesHasItsReadme) {
  const fs::path src = fs::path(VETRA_SOURCE_DIR) / "src";
  int folders = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_directory()) continue;
    ++folders;
    EXPECT_TRUE(fs::exists(e.path() / "README.md")) << fs::relative(e.path(), src) << " has no README.md";
  }
  EXPECT_GE(folders, 10);
}

// The walk through the files names only files that exist, so it cannot drift from the tree.
TEST(FolderNotes, TheDataFlowPageNamesOnlyFilesThatExist) {
  const fs::path top(VETRA_SOURCE_DIR);
  const std::string page = readAll(top / "docs" / "dataflow.md");
  ASSERT_FALSE(page.empty());
  const std::regex path(R"(`(src/[A-Za-z0-9_/.]+\.(?:cpp|h))`)");
  int named = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), path); it != std::sregex_iterator(); ++it) {
    ++named;
    EXPECT_TRUE(fs::exists(top / (*it)[1].str())) << (*it)[1].str() << " does not exist";
  }
  EXPECT_GE(named, 10);
}
