// Path completion against a start directory, copy_bounded, and the start
// directory itself.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/support.h"

namespace {

// Checks how make_full_path turns a typed name into a full DOS path, how copy_bounded cuts a
// string, and what remember_start_directory leaves in start_directory. The path tests go through
// complete(), which gives back the path or "<fails>", so one table can hold results and refusals
// alike. A refusal that still wrote to the buffer gives "<fails, wrote>", which matches no
// expected value. The mapped-drive test changes environment variables of the whole process and
// clears them before it ends, because later tests see the same environment.
std::string complete(const char* name, const char* directory = "E:\\WORK\\SUB\\",
                     const char* extension = ".cnf", std::size_t size = PATH_BUFFER_SIZE) {
  char out[PATH_BUFFER_SIZE + 8] = "untouched";
  if (!make_full_path(out, size, name, directory, extension)) {
    return std::string(out) == "untouched" ? "<fails>" : "<fails, wrote>";
  }
  return out;
}

TEST(MakeFullPath, CompletesAgainstTheStartDirectory) {
  struct Case {
    const char* name;
    const char* full;
  };
  // Only leading . and .. steps are resolved: the third .. of ..\..\..\mycfg finds the root
  // already reached and is dropped, while cfg\..\one keeps its inner step. Base names are cut to
  // eight characters and extensions to three, so averylongname.config becomes averylon.con. A dot
  // at the end counts as an extension, so "mycfg." gets no .cnf. Names with nothing before the
  // dot, or with no file name at all, are refused.
  const Case cases[] = {
      {"mycfg", "E:\\WORK\\SUB\\mycfg.cnf"},
      {"mycfg.txt", "E:\\WORK\\SUB\\mycfg.txt"},
      {"MyCfg.TXT", "E:\\WORK\\SUB\\MyCfg.TXT"},
      {"..\\mycfg", "E:\\WORK\\mycfg.cnf"},
      {"..\\..\\mycfg", "E:\\mycfg.cnf"},
      {"..\\..\\..\\mycfg", "E:\\mycfg.cnf"},
      {".\\cfg\\one", "E:\\WORK\\SUB\\cfg\\one.cnf"},
      {".\\.\\..\\one", "E:\\WORK\\one.cnf"},
      {"cfg\\..\\one", "E:\\WORK\\SUB\\cfg\\..\\one.cnf"},
      {"\\one", "E:\\one.cnf"},
      {"\\dir\\one.x", "E:\\dir\\one.x"},
      {"D:one", "D:\\one.cnf"},
      {"D:\\one", "D:\\one.cnf"},
      {"D:..\\one", "D:\\one.cnf"},
      {"averylongname.config", "E:\\WORK\\SUB\\averylon.con"},
      {"a.b.c", "E:\\WORK\\SUB\\a.b.c"},
      {"mycfg.", "E:\\WORK\\SUB\\mycfg."},
      {"/home/ann/plans/site.dwg", "E:\\home\\ann\\plans\\site.dwg"},
      {"plans/My-Long-Drawing.dwg", "E:\\WORK\\SUB\\plans\\My-Long-.dwg"},
      {".cnf", "<fails>"},
      {"..x", "<fails>"},
      {"..", "<fails>"},
      {".", "<fails>"},
      {"dir\\", "<fails>"},
      {"", "<fails>"},
      {"D:", "<fails>"},
      {".\\.hidden", "<fails>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(complete(c.name), c.full) << "name " << c.name;
  }
}

TEST(MakeFullPath, RootStartDirectory) {
  EXPECT_EQ(complete("one", "C:\\"), "C:\\one.cnf");
  EXPECT_EQ(complete("..\\one", "C:\\"), "C:\\one.cnf");
  EXPECT_EQ(complete("site", "C:\\home\\ann\\plans\\", ".dwg"), "C:\\home\\ann\\plans\\site.dwg");
}

TEST(MakeFullPath, ResultThatDoesNotFitIsRefusedUnwritten) {
  // "E:\WORK\SUB\mycfg.cnf" is 21 characters.
  EXPECT_EQ(complete("mycfg", "E:\\WORK\\SUB\\", ".cnf", 22), "E:\\WORK\\SUB\\mycfg.cnf");
  // A size of 22 holds the 21 characters and the ending zero; 21 leaves no room for the zero, so
  // the call must fail.
  EXPECT_EQ(complete("mycfg", "E:\\WORK\\SUB\\", ".cnf", 21), "<fails>");
  // The directory part alone is PATH_BUFFER_SIZE characters long, so the result cannot fit even at
  // the default size.
  std::string deep = std::string(PATH_BUFFER_SIZE, 'd') + "\\one";
  EXPECT_EQ(complete(deep.c_str()), "<fails>");
}

// A host path from the root keeps naming the host root when the start drive
// is mapped to another directory.
TEST(MakeFullPath, HostPathFromTheRootUnderAMappedDrive) {
  // C and D are cleared first so that E is the only one of the three mapped, whatever the
  // environment held before.
  unsetenv("VNTDOT_DRIVE_C");
  unsetenv("VNTDOT_DRIVE_D");
  setenv("VNTDOT_DRIVE_E", "/tmp", 1);
  EXPECT_EQ(complete("/home/ann/site.dwg"), "C:\\home\\ann\\site.dwg");
  EXPECT_EQ(complete("plans/site.dwg"), "E:\\WORK\\SUB\\plans\\site.dwg");
  EXPECT_EQ(complete("\\one"), "E:\\one.cnf") << "a DOS path from the root stays on its drive";
  setenv("VNTDOT_DRIVE_C", "/tmp", 1);
  // With C and E both mapped the path moves on to D. Once both are cleared it stays on the start
  // drive E again.
  EXPECT_EQ(complete("/home/ann/site.dwg"), "D:\\home\\ann\\site.dwg");
  unsetenv("VNTDOT_DRIVE_C");
  unsetenv("VNTDOT_DRIVE_E");
  EXPECT_EQ(complete("/home/ann/site.dwg"), "E:\\home\\ann\\site.dwg");
}

TEST(MakeFullPath, NoStartDirectoryCompletesOnlyNamesWithADrive) {
  EXPECT_EQ(complete("mycfg", nullptr), "<fails>");
  EXPECT_EQ(complete("\\mycfg", nullptr), "<fails>");
  EXPECT_EQ(complete("D:mycfg", nullptr), "D:\\mycfg.cnf");
}

TEST(MakeFullPath, NameIsNotChanged) {
  // An array with a slash in it, because the slash becomes a backslash in the result and must not
  // be changed in the caller's text.
  char name[] = "plans/..\\x.dwg";
  complete(name);
  EXPECT_STREQ(name, "plans/..\\x.dwg");
}

TEST(CopyBounded, CopiesAtMostNMinusOneAndTerminates) {
  struct Case {
    const char* source;
    std::size_t n;
    std::size_t result;
    const char* copy;
  };
  // The result counts the bytes written with the ending zero: "abc" into 9 gives 4, and
  // "averylongname" into 9 gives 9 for eight characters and the zero. With n = 1 only the zero is
  // written.
  const Case cases[] = {
      {"abc", 9, 4, "abc"},      {"averylongname", 9, 9, "averylon"}, {"12345678", 9, 9, "12345678"},
      {"", 5, 1, ""},            {".config", 5, 5, ".con"},          {".c", 5, 3, ".c"},
      {"abc", 1, 1, ""},
  };
  for (const Case& c : cases) {
    char out[16];
    // Filling with x keeps a zero already in the buffer from hiding a missing end of string.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(copy_bounded(out, c.source, c.n), c.result) << c.source << " into " << c.n;
    EXPECT_STREQ(out, c.copy) << c.source << " into " << c.n;
  }
}

TEST(StartDirectory, IsADriveAndADirectoryEndingWithABackslash) {
  remember_start_directory();
  ASSERT_NE(start_directory, nullptr);
  std::string directory = start_directory;
  // The shortest valid form is a root such as C:\, and the checks below index into these
  // characters.
  ASSERT_GE(directory.size(), 3u);
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(directory[0]))) << directory;
  EXPECT_EQ(directory.substr(1, 2), ":\\") << directory;
  EXPECT_EQ(directory.back(), '\\') << directory;
  EXPECT_EQ(directory.find('/'), std::string::npos) << directory;
  // rfind from position 0 can only match at the very start, so 0 means that the completed path
  // begins with the directory.
  EXPECT_EQ(complete("x", start_directory).rfind(directory, 0), 0u);
}

}  // namespace
