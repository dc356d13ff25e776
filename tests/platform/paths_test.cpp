// The DOS path adapter and the directory listing, on a small tree of host
// files under a drive letter mapped to a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "tests/util/scratch_dir.h"

namespace {

// The tree, with X: naming its root:
//   Plans/My-Long-Drawing.dwg  Plans/site.DWG  Plans/Site.dwg
//   Plans/averylongname.config  Plans/.hidden.dwg  Plans/notes.txt
//   Plans/Sub/inner.dwg  Plans/longbase1.dwg  Plans/longbase2.dwg
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_TRUE(scratch_.add_directory("Plans"));
    ASSERT_TRUE(scratch_.add_directory("Plans/Sub"));
    // The text of a file is its own name, which later tests use to check contents and sizes.
    // longbase2 is created before longbase1, so creation order cannot pass for sorted order.
    for (const char* name : {"My-Long-Drawing.dwg", "site.DWG", "Site.dwg", "averylongname.config",
                             ".hidden.dwg", "notes.txt", "Sub/inner.dwg", "longbase2.dwg",
                             "longbase1.dwg"}) {
      ASSERT_TRUE(scratch_.add_file(std::string("Plans/") + name, name)) << name;
    }
    setenv("VNTDOT_DRIVE_X", scratch_.path().c_str(), 1);
  }
  // The environment belongs to the process, so the mapping would otherwise reach the tests that
  // follow.
  void TearDown() override { unsetenv("VNTDOT_DRIVE_X"); }
  // Turns a DOS path into its host path with the scratch root written as "~", so expectations do
  // not depend on where the directory lies. A path outside the root comes back in full, and a
  // refusal as "<refused>".
  std::string host(const char* dos) {
    char out[PLATFORM_PATH_SIZE];
    if (!platform_host_path(dos, out, sizeof out)) return "<refused>";
    std::string path = out;
    const std::string& root = scratch_.path();
    return path.compare(0, root.size(), root) == 0 ? "~" + path.substr(root.size()) : path;
  }
  ScratchDir scratch_{"paths"};
};

TEST_F(PathTest, DosNamesFindHostFiles) {
  struct Case {
    const char* dos;
    const char* host;
  };
  // Long host names are also found by their first eight and three characters: averylongname.config
  // answers to averylon.con. Where two files fit, sorted order decides, so SITE.DWG finds
  // Site.dwg. An extension shorter than three is not a cut one, so site.dw does not find site.dwg.
  // A name without a match keeps its typed spelling, which lets new files be created; a path
  // without a drive is refused.
  const Case cases[] = {
      {"X:\\plans\\my-long-drawing.dwg", "~/Plans/My-Long-Drawing.dwg"},
      {"X:\\PLANS\\MY-LONG-.DWG", "~/Plans/My-Long-Drawing.dwg"},
      {"x:\\plans\\averylon.con", "~/Plans/averylongname.config"},
      {"X:\\plans\\site.DWG", "~/Plans/site.DWG"},  // the exact name first
      {"X:\\plans\\SITE.DWG", "~/Plans/Site.dwg"},  // first in sorted order
      {"X:\\plans\\longbase.dwg", "~/Plans/longbase1.dwg"},
      {"X:/plans/sub/INNER.dwg", "~/Plans/Sub/inner.dwg"},
      {"X:\\plans\\sub\\..\\notes.txt", "~/Plans/notes.txt"},
      {"X:\\plans\\site.dw", "~/Plans/site.dw"},   // not a cut name: kept
      {"X:\\plans\\new.cnf", "~/Plans/new.cnf"},   // to be created
      {"X:\\nowhere\\new.cnf", "~/nowhere/new.cnf"},
      {"X:\\", "~"},
      {"plans\\site.dwg", "<refused>"},
      {"", "<refused>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host(c.dos), c.host) << "DOS path " << c.dos;
  }
}

// "." and ".." are resolved in DOS terms before a host name is formed:
// ".." stops at the drive's root, so no name leaves the directory that its
// drive maps to.
TEST_F(PathTest, DotComponentsStayInsideTheDrive) {
  unsetenv("VNTDOT_DRIVE_Q");
  struct Case {
    const char* dos;
    const char* host;
  };
  // In the first case "sub" is entered and left again, and the two further ".." have nothing to
  // remove at the root, leaving outside/secret.dwg. Those names need not exist, since unmatched
  // names are kept. Q: has no mapping, so its root is the host's own.
  const Case cases[] = {
      {"X:\\sub\\..\\..\\..\\outside\\secret.dwg", "~/outside/secret.dwg"},
      {"X:\\..\\secret.dwg", "~/secret.dwg"},
      {"X:\\plans\\.\\sub\\.\\inner.dwg", "~/Plans/Sub/inner.dwg"},
      {"X:\\plans\\sub\\..\\..\\plans\\notes.txt", "~/Plans/notes.txt"},
      {"X:/plans/../../../notes.txt", "~/notes.txt"},
      {"X:\\..", "~"},
      {"Q:\\tmp\\..\\..\\..\\etc\\secret", "/etc/secret"},
      {"Q:\\..\\tmp", "/tmp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host(c.dos), c.host) << "DOS path " << c.dos;
  }
}

TEST_F(PathTest, UnmappedDrivesNameTheRoot) {
  unsetenv("VNTDOT_DRIVE_Q");
  EXPECT_EQ(host("Q:\\tmp"), "/tmp");
  EXPECT_EQ(host("Q:\\"), "/");
}

TEST_F(PathTest, OverlongPathsAreRefused) {
  // This single component is already as long as the whole buffer, so the path cannot fit.
  std::string dos = "X:\\plans\\" + std::string(PLATFORM_PATH_SIZE, 'a') + ".dwg";
  EXPECT_EQ(host(dos.c_str()), "<refused>");
  char small[8];
  // A result too long for the caller's buffer is refused, not cut, since a cut path would name a
  // different file.
  EXPECT_EQ(platform_host_path("X:\\plans\\notes.txt", small, sizeof small), 0);
}

TEST_F(PathTest, StartDirectoryIsInDosForm) {
  // The working directory is shared by the process and is put back before the results are checked.
  char saved[PLATFORM_PATH_SIZE];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(scratch_.path("Plans/Sub").c_str()), 0);
  char dos[PLATFORM_PATH_SIZE];
  int mapped = platform_start_directory(dos, sizeof dos);
  // Copied because the same buffer receives the next two answers.
  std::string mapped_text = dos;
  // With neither X: nor C: mapped, the answer falls back to C: followed by the full host path.
  unsetenv("VNTDOT_DRIVE_X");
  unsetenv("VNTDOT_DRIVE_C");
  int plain = platform_start_directory(dos, sizeof dos);
  std::string plain_text = dos;
  char tiny[8];
  int too_small = platform_start_directory(tiny, sizeof tiny);
  ASSERT_EQ(chdir("/"), 0);
  int root = platform_start_directory(dos, sizeof dos);
  std::string root_text = dos;
  ASSERT_EQ(chdir(saved), 0);

  EXPECT_EQ(mapped, 1);
  EXPECT_EQ(mapped_text, "X:\\Plans\\Sub\\");
  EXPECT_EQ(plain, 1);
  // The fallback differs from the host path in its "C:" prefix, its backslashes and the closing
  // separator.
  std::string expected = "C:" + scratch_.path("Plans/Sub/");
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(plain_text, expected);
  EXPECT_EQ(too_small, 0);
  EXPECT_EQ(root, 1);
  // The root already ends in a separator, and no second one is added.
  EXPECT_EQ(root_text, "C:\\");
}

TEST_F(PathTest, FilesOpenRenameAndDeleteThroughDosPaths) {
  std::FILE* file = platform_open_file("X:\\PLANS\\NOTES.TXT", "r");
  ASSERT_NE(file, nullptr);
  char text[32] = {};
  ASSERT_NE(std::fgets(text, sizeof text, file), nullptr);
  std::fclose(file);
  // The contents prove that the upper-case path opened the file made in `SetUp`.
  EXPECT_STREQ(text, "notes.txt");

  EXPECT_EQ(platform_rename_file("X:\\plans\\notes.txt", "X:\\plans\\notes.bak"), 1);
  // `access` looks at the host file directly, so a fault in the path adapter cannot hide itself.
  EXPECT_EQ(access(scratch_.path("Plans/notes.bak").c_str(), F_OK), 0);
  EXPECT_EQ(platform_delete_file("X:\\plans\\NOTES.BAK"), 1);
  EXPECT_NE(access(scratch_.path("Plans/notes.bak").c_str(), F_OK), 0);
  // Deleting a file that is already gone reports failure.
  EXPECT_EQ(platform_delete_file("X:\\plans\\notes.bak"), 0);
  EXPECT_EQ(platform_open_file("X:\\plans\\absent.txt", "r"), nullptr);
  EXPECT_EQ(platform_is_directory("X:\\PLANS\\SUB"), 1);
  EXPECT_EQ(platform_is_directory("X:\\plans\\site.dwg"), 0);
}

TEST(DosNameMatch, WildcardsWithinTheEightThreeName) {
  struct Case {
    const char* pattern;
    const char* name;
    int matches;
  };
  // The name is cut to eight and three before matching, so site.dwgx fits "*.dwg". What follows a
  // "*" within its part is ignored: "si*x" accepts sizeable. A "?" may match nothing at the end of
  // a part, as in "site?", but not in the middle, as in "s?te" against ste. A pattern without a
  // dot takes any extension, while a trailing dot demands none.
  const Case cases[] = {
      {"*.dwg", "site.dwg", 1},          {"*.dwg", "SITE.DWG", 1},
      {"*.dwg", "site.dwgx", 1},         {"*.dwg", "site.txt", 0},
      {"*.dwg", "site", 0},              {"*.*", "site", 1},
      {"*", "site.txt", 1},              {"s?te.dwg", "Site.dwg", 1},
      {"s?te.dwg", "ste.dwg", 0},        {"site?.dwg", "site.dwg", 1},
      {"si*.dwg", "sizeable.dwg", 1},    {"si*x.dwg", "sizeable.dwg", 1},
      {"my-long-.dwg", "My-Long-Drawing.dwg", 1},
      {"site.d?g", "site.dxg", 1},       {"site.", "site", 1},
      {"site.", "site.dwg", 0},          {"notes", "notes.txt", 1},
      {"*.dw", "site.dwg", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
  }
}

TEST_F(PathTest, ListingIsSortedAndSkipsDotNames) {
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(platform_list_directory("X:\\plans\\", "*.dwg", &entries), 1);
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
  // Letter case is ignored first, placing longbase before My-Long; names equal but for case then
  // go in byte order, capitals first.
  EXPECT_EQ(names, (std::vector<std::string>{"longbase1.dwg", "longbase2.dwg", "My-Long-Drawing.dwg",
                                             "Site.dwg", "site.DWG"}));
  // The file holds its own name, "longbase1.dwg", which is 13 bytes.
  EXPECT_EQ(entries[0].size, 13);
  EXPECT_EQ(entries[0].is_directory, 0);

  // The vector still holds the previous listing, so the count of 3 also shows that old entries are
  // replaced. The closing backslash of the directory is optional.
  ASSERT_EQ(platform_list_directory("X:\\plans", "s*", &entries), 1);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_STREQ(entries[2].name, "Sub");
  EXPECT_EQ(entries[2].is_directory, 1);

  EXPECT_EQ(platform_list_directory("X:\\absent\\", "*.*", &entries), 0);
  // A failed listing empties the vector, so a caller cannot mistake old entries for new ones.
  EXPECT_TRUE(entries.empty());
}

}  // namespace

namespace {

// Kernel files: ./ first, then $VNTDOT_HOME, then the installed data
// directory; names match without regard to case.
TEST(KernelFiles, FoundAlongTheSearchPath) {
  ScratchDir scratch("kernel-files");
  const std::string& root = scratch.path();
  ASSERT_FALSE(root.empty());
  ASSERT_TRUE(scratch.add_directory("work"));
  ASSERT_TRUE(scratch.add_directory("home"));
  // both.prn exists in both places to show which one wins; dir.dev is a directory in the first
  // place and a file in the second.
  ASSERT_TRUE(scratch.add_file("work/both.prn", "work"));
  ASSERT_TRUE(scratch.add_file("home/both.prn", "home"));
  ASSERT_TRUE(scratch.add_file("home/Upper.FNT", "home"));
  ASSERT_TRUE(scratch.add_directory("work/dir.dev"));
  ASSERT_TRUE(scratch.add_file("home/dir.dev", "home"));
  char saved[PLATFORM_PATH_SIZE];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // Makes "work" the directory that "./" refers to.
  ASSERT_EQ(chdir((root + "/work").c_str()), 0);
  const char* saved_home = std::getenv("VNTDOT_HOME");
  // Copied because the `setenv` below may invalidate the string from `getenv`.
  std::string home_before = saved_home != nullptr ? saved_home : "";
  setenv("VNTDOT_HOME", (root + "/home").c_str(), 1);

  struct Case {
    const char* name;
    std::string found;
  };
  // BOTH.PRN is returned as ./both.prn, in the host's spelling rather than the caller's. The
  // directory dir.dev does not end the search, which goes on to the home directory.
  const Case cases[] = {
      {"both.prn", "./both.prn"},
      {"BOTH.PRN", "./both.prn"},
      {"upper.fnt", root + "/home/Upper.FNT"},
      {"dir.dev", root + "/home/dir.dev"},  // a directory is not a kernel file
      {"absent.prn", "<not found>"},
      {"", "<not found>"},
  };
  for (const Case& c : cases) {
    char out[PLATFORM_PATH_SIZE] = "untouched";
    std::string found = platform_find_kernel_file(c.name, out, sizeof out) ? out : "<not found>";
    EXPECT_EQ(found, c.found) << "name " << c.name;
  }
  // Twelve bytes hold the bare name but not the path found, whose "/home/Upper.FNT" part alone has
  // 15 characters.
  char small[12];
  EXPECT_EQ(platform_find_kernel_file("upper.fnt", small, sizeof small), 0) << "does not fit";

  // An unset variable must be removed again, since setting it to "" would not be the same state.
  if (saved_home != nullptr) {
    setenv("VNTDOT_HOME", home_before.c_str(), 1);
  } else {
    unsetenv("VNTDOT_HOME");
  }
  ASSERT_EQ(chdir(saved), 0);
}

}  // namespace
