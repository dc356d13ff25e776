// Printing to the CUPS spooler: a private scheduler of the test's own (its
// own configuration directory, a Unix socket, a queue whose device is a
// file and whose filters pass raw, PDF and PNG documents through unchanged)
// receives the jobs; what arrives in the file must be what the kernel would
// write to a file.

#include <gtest/gtest.h>

#include <cups/cups.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "kernel_test_support.h"
#include "print_test_support.h"
#include "tests/util/scratch_dir.h"

namespace {

std::string spool_dir;
pid_t scheduler = -1;
std::string setup_failure;

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The first of the names that exists.
std::string program(const char* name) {
  for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/"}) {
    const std::string path = std::string(dir) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return name;
}

const char* const PASS_THROUGH_PPD =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"PASS.PPD\"\n"
    "*Manufacturer: \"Test\"\n*Product: \"(Pass-through)\"\n*ModelName: \"Pass-through\"\n"
    "*ShortNickName: \"Pass-through\"\n*NickName: \"Pass-through\"\n"
    "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
    "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
    "*cupsFilter: \"application/vnd.cups-raw 0 gziptoany\"\n"
    "*cupsFilter: \"application/pdf 0 gziptoany\"\n"
    "*cupsFilter: \"image/png 0 gziptoany\"\n"
    "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n*PageSize Letter: \"\"\n"
    "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: Letter\n"
    "*PageRegion Letter: \"\"\n*CloseUI: *PageRegion\n*DefaultImageableArea: Letter\n"
    "*ImageableArea Letter: \"0 0 612 792\"\n*DefaultPaperDimension: Letter\n"
    "*PaperDimension Letter: \"612 792\"\n";

// Starts the scheduler and adds the queues "testq" and "closedq"; a
// failure is noted in setup_failure.
void start_scheduler() {
  char pattern[] = "/tmp/vntdot-cups-XXXXXX";
  if (!mkdtemp(pattern)) {
    setup_failure = "no scratch directory";
    return;
  }
  spool_dir = pattern;
  // Filters run as lp when the test runs as root: the tree must be open to it.
  chmod(spool_dir.c_str(), 0755);
  for (const char* sub : {"spool", "cache", "state", "log", "ppd"})
    mkdir((spool_dir + "/" + sub).c_str(), 0755);
  for (const char* sub : {"tmp", "out"}) {
    mkdir((spool_dir + "/" + sub).c_str(), 0777);
    chmod((spool_dir + "/" + sub).c_str(), 01777);
  }
  const std::string& d = spool_dir;
  write_text(d + "/cupsd.conf",
             "Listen " + d + "/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
             "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
             "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
             "</Policy>\n");
  std::string files = "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nCacheDir " + d +
                      "/cache\nStateDir " + d + "/state\nTempDir " + d + "/tmp\nErrorLog " + d +
                      "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                      "/log/page_log\nFileDevice Yes\n";
  // As root the scheduler refuses to run its filters as root.
  if (geteuid() == 0) files += "User lp\nGroup lp\nSystemGroup root\n";
  write_text(d + "/cups-files.conf", files);
  write_text(d + "/pass.ppd", PASS_THROUGH_PPD);

  const std::string cupsd = program("cupsd");
  scheduler = fork();
  if (scheduler == 0) {
    execl(cupsd.c_str(), cupsd.c_str(), "-f", "-c", (d + "/cupsd.conf").c_str(), "-s",
          (d + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string socket = d + "/cups.sock";
  for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (access(socket.c_str(), F_OK) != 0) {
    setup_failure = "the scheduler did not start (" + cupsd + ")";
    return;
  }
  setenv("CUPS_SERVER", socket.c_str(), 1);
  std::string output;
  if (!run_tool({program("lpadmin"), "-h", socket, "-p", "testq", "-E", "-v",
                    "file://" + d + "/out/job.bin", "-P", d + "/pass.ppd"},
                   &output))
    setup_failure = "lpadmin could not add the queue";
  // A queue added without -E neither prints nor accepts jobs.
  if (!run_tool({program("lpadmin"), "-h", socket, "-p", "closedq", "-v",
                    "file://" + d + "/out/job.bin", "-P", d + "/pass.ppd"},
                   &output))
    setup_failure = "lpadmin could not add the closed queue";
}

class SpoolerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_scheduler(); }
  static void TearDownTestSuite() {
    if (scheduler > 0) {
      kill(scheduler, SIGTERM);
      waitpid(scheduler, nullptr, 0);
    }
    if (!spool_dir.empty()) std::filesystem::remove_all(spool_dir);
  }
  void SetUp() override {
    ASSERT_EQ(setup_failure, "");
    gk_reset();
    gk_set_job_name("plan");
    std::filesystem::remove(job_file());
  }
  void TearDown() override { gk_reset(); }

  static std::string job_file() { return spool_dir + "/out/job.bin"; }

  int load(const std::string& format, const std::string& output) {
    EXPECT_TRUE(dir.add_file("test.prn", driver_text(format, output, 2, 300, 300)));
    gk_load_printer_driver(dir.path("test.prn").c_str());
    return take_error();
  }

  // Waits until the queue has no job left; the bytes the last one wrote.
  static std::string finished_job() {
    for (int i = 0; i < 600; ++i) {
      cups_job_t* jobs = nullptr;
      const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "testq", 0, CUPS_WHICHJOBS_ACTIVE);
      cupsFreeJobs(active > 0 ? active : 0, jobs);
      if (active == 0 && access(job_file().c_str(), F_OK) == 0) return read_file(job_file());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "<no job finished>";
  }

  // The number of jobs the queue has had.
  static int job_count() {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "testq", 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count > 0 ? count : 0, jobs);
    return count;
  }

  // The title of the queue's most recent job.
  static std::string last_title() {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "testq", 0, CUPS_WHICHJOBS_ALL);
    std::string title;
    int newest = 0;
    for (int i = 0; i < count; ++i)
      if (jobs[i].id > newest) newest = jobs[i].id, title = jobs[i].title ? jobs[i].title : "";
    cupsFreeJobs(count, jobs);
    return title;
  }

  ScratchDir dir{"spool"};
};

TEST_F(SpoolerTest, PagesArriveAsTheyWouldBeWrittenToAFile) {
  StripPlan plan;
  plan.strips = 3;
  ASSERT_EQ(load("pcl", dir.path("%n.pcl")), 0);
  for (int page = 0; page < 2; ++page) ASSERT_EQ(print_picture(test_picture(2), plan), 0);
  gk_close_graphics();
  const std::string expected = read_file(dir.path("plan.pcl"));

  ASSERT_EQ(load("pcl", "lp:testq"), 0);
  for (int page = 0; page < 2; ++page) ASSERT_EQ(print_picture(test_picture(2), plan), 0);
  gk_close_graphics();
  EXPECT_EQ(take_error(), 0);
  const std::string received = finished_job();
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected) << "the spooled bytes differ from the file's";
  EXPECT_EQ(last_title(), "plan");
}

TEST_F(SpoolerTest, APdfJobIsOneDocumentAndPngPagesAreAJobEach) {
  StripPlan plan;
  ASSERT_EQ(load("pdf", dir.path("%n.pdf")), 0);
  for (int page = 0; page < 2; ++page) ASSERT_EQ(print_picture(test_picture(2), plan), 0);
  gk_close_graphics();
  ASSERT_EQ(load("pdf", "lp:testq"), 0);
  for (int page = 0; page < 2; ++page) ASSERT_EQ(print_picture(test_picture(2), plan), 0);
  gk_close_graphics();
  EXPECT_TRUE(finished_job() == read_file(dir.path("plan.pdf")));

  // Each PNG page is a job of its own; the device file keeps the last (the
  // second page, black and white swapped, differs from the first).
  StripPlan swapped;
  swapped.swap_bw = 1;
  ASSERT_EQ(load("png", dir.path("%n-%p.png")), 0);
  ASSERT_EQ(print_picture(test_picture(2), plan), 0);
  ASSERT_EQ(print_picture(test_picture(2), swapped), 0);
  gk_close_graphics();
  ASSERT_NE(read_file(dir.path("plan-1.png")), read_file(dir.path("plan-2.png")));
  const int before = job_count();
  std::filesystem::remove(job_file());
  ASSERT_EQ(load("png", "lp:testq"), 0);
  ASSERT_EQ(print_picture(test_picture(2), plan), 0);
  ASSERT_EQ(print_picture(test_picture(2), swapped), 0);
  gk_close_graphics();
  EXPECT_TRUE(finished_job() == read_file(dir.path("plan-2.png")));
  EXPECT_EQ(job_count(), before + 2);
  EXPECT_EQ(last_title(), "plan");
}

TEST_F(SpoolerTest, RawBytesArriveUnchanged) {
  ASSERT_EQ(load("escp", "lp:testq"), 0);
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
  gk_send_raw(bytes.data(), bytes.size());
  gk_close_graphics();
  EXPECT_EQ(take_error(), 0);
  EXPECT_TRUE(finished_job() == bytes);
}

TEST_F(SpoolerTest, AQueueThatRefusesTheJobIsAnOutputError) {
  // A queue that does not exist, and one that accepts no jobs.
  const struct {
    const char* format;
    const char* output;
  } cases[] = {{"pcl", "lp:nosuchqueue"}, {"pdf", "lp:closedq"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    ASSERT_EQ(load(c.format, c.output), 0);
    EXPECT_EQ(print_picture(test_picture(2), StripPlan{}), GK_ERR_IO);
    gk_close_graphics();
  }
  EXPECT_FALSE(std::filesystem::exists(job_file()));
}

}  // namespace
