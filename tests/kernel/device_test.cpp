// Raster devices (*.dev) and printer drivers (*.prn): loading, refusing,
// and the rasters each device keeps.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "kernel_test_support.h"

#ifdef VNTDOT_ASAN
// The sanitizer's allocator answers a request the host refuses with null,
// as the host allocator does, rather than ending the process.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

namespace {

// A kernel file written into the test's working directory (the first place
// the kernel looks), removed again at the end of the test.
struct ScratchFile {
  std::string name;
  ScratchFile(const std::string& file_name, const std::string& text) : name(file_name) {
    // Binary mode and the explicit length keep the bytes exactly as given. The device texts rely
    // on this for their \r\n line end and their embedded NUL.
    std::FILE* file = std::fopen(name.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  ~ScratchFile() { std::remove(name.c_str()); }
};

TEST(Device, ShippedDevicesLoad) {
  struct Case {
    const char* file;
    RasterBacking backing;
    int width, height;  // imposed page, 0 when the program sets it
  };
  const Case cases[] = {
      {"gkvint.dev", RasterBacking::program, 0, 0}, {"gkvdin.dev", RasterBacking::file, 0, 0},
      {"gkvdem.dev", RasterBacking::memory, 0, 0},  {"gkvcda.dev", RasterBacking::memory, 2376, 3400},
      {"gkvjrm.dev", RasterBacking::memory, 2400, 3150},
  };
  // gk_reset at the top of the loop clears the previous device, so a load that fails cannot pass
  // on the state left by the case before.
  for (const Case& c : cases) {
    gk_reset();
    gk_set_device(c.file);
    EXPECT_EQ(take_error(), GK_ERR_NONE) << c.file;
    EXPECT_EQ(kernel_state.device.backing, c.backing) << c.file;
    // A width of 0 marks a device whose page comes from the program, so there is no range to
    // compare until one has been set.
    if (c.width == 0) continue;
    int x = 0, y = 0;
    gk_inq_drange(&x, &y);
    // The range is the highest coordinate, not the size: gkvcda.dev with 2376 x 3400 pixels
    // answers 2375 and 3399.
    EXPECT_EQ(x, c.width - 1) << c.file;
    EXPECT_EQ(y, c.height - 1) << c.file;
  }
}

// Two different refusals follow a good load: a file that is not there, and one that exists but
// describes a printer. The name VDIN at the end shows that neither disturbed the device in use.
TEST(Device, MissingOrForeignFileKeepsTheDeviceBefore) {
  gk_reset();
  gk_set_device("gkvdin.dev");
  gk_set_device("nosuch.dev");
  EXPECT_EQ(take_error(), GK_ERR_FILE_NOT_FOUND);
  gk_set_device("gklasr.prn");
  EXPECT_EQ(take_error(), GK_ERR_WRONG_FILE_TYPE);
  EXPECT_STREQ(kernel_state.device.name, "VDIN");
}

// A good device is loaded first and the faulty file second, so the name VDEM shows that nothing
// was taken over from the lines read before the fault was found.
TEST(Device, MalformedFilesAreRefusedWhole) {
  struct Case {
    const char* fault;
    std::string text;
  };
  // The NUL case passes its length because a std::string built from the literal alone would stop
  // at the NUL. The 30 bytes are the first line (21), "name = A" (8) and the NUL itself.
  const Case cases[] = {
      {"no type line", "name = X\nraster = memory\n"},
      {"type of a printer", "type = printer driver\n"},
      {"unknown key", "type = raster device\nspeed = 9\n"},
      {"unknown raster", "type = raster device\nraster = tape\n"},
      {"page without height", "type = raster device\npage = 200\n"},
      {"page too large", "type = raster device\npage = 40000 x 10\n"},
      {"three colours", "type = raster device\ncolors = 3\n"},
      {"mode gap", "type = raster device\nmode 0 = 10 x 10\nmode 2 = 20 x 20\n"},
      {"page and modes", "type = raster device\npage = 10 x 10\nmode 0 = 10 x 10\n"},
      {"line without =", "type = raster device\nraster memory\n"},
      {"NUL byte", std::string("type = raster device\nname = A\0B\n", 30)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    // Destroyed at the end of the pass, so the next case writes the same file name afresh.
    ScratchFile file("faulty.dev", c.text);
    gk_reset();
    gk_set_device("gkvdem.dev");
    gk_set_device("faulty.dev");
    EXPECT_EQ(take_error(), GK_ERR_WRONG_FILE_TYPE) << c.fault;
    EXPECT_STREQ(kernel_state.device.name, "VDEM") << c.fault;
  }
}

// Keys and the type value match in either case and spaces around = are optional, while the device
// name keeps its capitals: "Mine" comes back as written.
TEST(Device, CommentsBlanksAndCaseAreAllowed) {
  ScratchFile file("fine.dev", "# a device\r\n\n  TYPE = Raster Device   # first\r\nName=Mine\nraster = file\n");
  gk_reset();
  gk_set_device("fine.dev");
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  EXPECT_STREQ(kernel_state.device.name, "Mine");
}

// Range 99, 49 means a page of 100 x 50 pixels, and colours up to 15 take 4 bits, so the page
// needs at least 2500 bytes. The program's block has 100, so drawing the page there would overrun
// it.
TEST(Device, PageInAMappedFileLeavesTheProgramsBlockAlone) {
  gk_reset();
  gk_set_device("gkvdin.dev");
  gk_set_drange(99, 49);
  gk_set_max_color(15);
  // 0xA5 is a marker: any byte written by initgraphics or by the line would show up in the
  // comparison further down.
  std::vector<uint8_t> block(100, 0xA5);
  gk_set_raster_segment(block.data(), block.size());
  // The temporary vector lives until the end of this statement, so its pointer is good for the
  // duration of the call.
  setmattr(std::vector<int16_t>{-1, 6, -1, 0, 0, 0, 0, 0, 0}.data());
  initgraphics(0);
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  const GkRasterView view = gk_inq_raster();
  ASSERT_NE(view.pixels, nullptr);
  EXPECT_EQ(view.width, 100);
  EXPECT_EQ(view.height, 50);
  EXPECT_EQ(view.bits_per_pixel, 4);
  gk_set_color(7);
  gk_move_abs(0, 0);
  gk_line_abs(99, 49);
  EXPECT_EQ(pixel_at(99, 49), 7);
  EXPECT_EQ(block, std::vector<uint8_t>(100, 0xA5));
  gk_close_graphics();
  // Closing gives up the mapped page, so pointers from the earlier view must not be used after
  // this.
  EXPECT_EQ(gk_inq_raster().pixels, nullptr);
}

// Changing the device has to detach the block of the old one. The calls that follow try to draw
// with no block attached, then attach a new one, and the old block is compared after both stages.
TEST(Device, NewDeviceDoesNotDrawIntoTheBlockOfTheJobBefore) {
  std::vector<uint8_t> old_block;
  start_raster(&old_block, 16, 4);
  gk_set_device("gkvint.dev");
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  EXPECT_EQ(gk_inq_raster().pixels, nullptr);
  gk_set_drange(15, 3);
  initgraphics(0);
  EXPECT_EQ(take_error(), GK_ERR_NOT_INITIALIZED);
  // Colour 1 matters here: the old block is all zeros, so an erase or a line that still reached it
  // would set bits.
  gk_set_color(1);
  gk_erase();
  EXPECT_EQ(take_error(), GK_ERR_NOT_INITIALIZED);
  gk_move_abs(0, 0);
  gk_line_abs(15, 3);
  EXPECT_EQ(old_block, std::vector<uint8_t>(old_block.size(), 0));
  // 16 pixels at 1 bit are 2 bytes a row, and 4 rows make 8 bytes. After an erase in colour 1 each
  // of them must be 0xFF.
  std::vector<uint8_t> block(8, 0);
  gk_set_raster_segment(block.data(), block.size());
  initgraphics(0);
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  gk_erase();
  EXPECT_EQ(block, std::vector<uint8_t>(8, 0xFF));
  EXPECT_EQ(old_block, std::vector<uint8_t>(old_block.size(), 0));
}

// The program asks for a single pixel and 16 colours and gets neither: the device keeps its 2376 x
// 3400 page at 1 bit, and initgraphics reports no error for the difference.
TEST(Device, FixedPageIgnoresTheRangeAskedFor) {
  gk_reset();
  gk_set_device("gkvcda.dev");
  gk_set_drange(0, 0);
  gk_set_max_color(15);
  initgraphics(0);
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  int x = 0, y = 0;
  gk_inq_drange(&x, &y);
  EXPECT_EQ(x, 2375);
  EXPECT_EQ(y, 3399);
  EXPECT_EQ(gk_inq_raster().bits_per_pixel, 1);
}

TEST(Device, ModesChooseThePageSize) {
  gk_reset();
  gk_set_device("gkvjrm.dev");
  // Mode 2 of this device is 4800 x 3150, wider than the 2400 x 3150 page reported right after
  // loading.
  initgraphics(2);
  int x = 0, y = 0;
  gk_inq_drange(&x, &y);
  EXPECT_EQ(x, 4799);
  EXPECT_EQ(y, 3149);
  // A mode the device lacks is reported but still yields a page. The height of 4050 differs from
  // that of mode 2, so the page before was not simply kept.
  initgraphics(9);
  EXPECT_EQ(take_error(), GK_ERR_PARAMETER);
  gk_inq_drange(&x, &y);
  EXPECT_EQ(x, 4799);
  EXPECT_EQ(y, 4049);
  EXPECT_NE(gk_inq_raster().pixels, nullptr);
}

// Bytes of address space the process holds; 0 when the host does not say.
std::size_t address_space_in_use() {
  unsigned long pages = 0;
  // The first number in statm is the total virtual size in pages, the same quantity RLIMIT_AS
  // limits. If the file cannot be read, pages stays 0 and so does the result.
  if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(file, "%lu", &pages) != 1) pages = 0;
    std::fclose(file);
  }
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(Device, PageTheHostCannotMapIsReportedAndNothingIsDrawn) {
  gk_reset();
  gk_set_device("gkvdem.dev");
  gk_set_drange(15, 3);
  initgraphics(0);
  ASSERT_EQ(take_error(), GK_ERR_NONE);
  ASSERT_NE(gk_inq_raster().pixels, nullptr);

  // A page of 64 MiB (8192 x 8192, 8 bits) releases the small one; the
  // address space is held to 16 MiB more than is in use while it is mapped.
  gk_set_drange(8191, 8191);
  gk_set_max_color(255);
  // Measured as late as possible, because the limit is set relative to it: a stale figure would
  // change how much room is left for the mapping.
  const std::size_t in_use = address_space_in_use();
  ASSERT_GT(in_use, 0u);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
  rlimit limit = before;
  limit.rlim_cur = in_use + (std::size_t{16} << 20);
  // The new soft limit must lie below the present one; otherwise this test would try to raise it,
  // and the mapping might fail for another reason than the one intended.
  ASSERT_TRUE(before.rlim_cur == RLIM_INFINITY || limit.rlim_cur < before.rlim_cur);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  initgraphics(0);
  // Restored before any expectation runs, since a failing one allocates memory for its message.
  // The hard limit was left alone, so the soft limit may be raised again without privileges.
  setrlimit(RLIMIT_AS, &before);
  EXPECT_EQ(take_error(), GK_ERR_VIEWPORT_TOO_LARGE);
  EXPECT_EQ(gk_inq_raster().pixels, nullptr);

  // Drawing without a page writes nowhere, not into the page released.
  gk_set_color(7);
  gk_move_abs(0, 0);
  gk_line_abs(15, 3);
  gk_dot_abs(2, 1);
  gk_erase();
  // One query covers the five calls above: the error stays latched until it is read.
  EXPECT_EQ(take_error(), GK_ERR_NOT_INITIALIZED);
  EXPECT_EQ(gk_inq_raster().pixels, nullptr);

  // With room again the next initgraphics maps the page.
  initgraphics(0);
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  const GkRasterView view = gk_inq_raster();
  ASSERT_NE(view.pixels, nullptr);
  EXPECT_EQ(view.width, 8192);
  EXPECT_EQ(view.height, 8192);
  // The dot at (2, 1) was drawn while there was no page. A 0 here shows that it left no trace and
  // that the new page starts blank.
  EXPECT_EQ(pixel_at(2, 1), 0);
  gk_close_graphics();
}

// ---------------------------------------------------------------------------
// Printer drivers
// ---------------------------------------------------------------------------

TEST(PrinterDriver, EveryCatalogueDriverLoads) {
  const char* files[] = {"gkact2.prn", "gkcolm.prn", "gkclsr.prn", "gkdblo.prn", "gkepex.prn", "gkepjx.prn",
                         "gkfusu.prn", "gkgncm.prn", "gklasr.prn", "gkljtp.prn", "gkpjet.prn", "gktjet.prn",
                         "gkepsn.prn", "gkcljt.prn", "gkprsm.prn", "gkmits.prn", "gkquad.prn", "gktosh.prn"};
  // Guards the list itself: a dropped entry, or a missing comma that joins two names into one
  // string, changes the count and stops the build.
  static_assert(sizeof files / sizeof files[0] == 18);
  for (const char* file : files) {
    gk_reset();
    gk_load_printer_driver(file);
    EXPECT_EQ(take_error(), GK_ERR_NONE) << file;
    EXPECT_EQ(kernel_state.driver.loaded, 1) << file;
  }
}

TEST(PrinterDriver, ResolutionsAndColoursAreRead) {
  gk_reset();
  gk_load_printer_driver("gktosh.prn");
  const PrinterDriver& driver = kernel_state.driver;
  EXPECT_EQ(driver.format, PrinterFormat::escp);
  EXPECT_EQ(driver.color_count, 2);
  // An assertion rather than an expectation, because the lines below read entry 0 of the
  // resolution arrays.
  ASSERT_EQ(driver.dpi_count, 1);
  EXPECT_EQ(driver.dpi_setting[0], -1);
  EXPECT_EQ(driver.dpi_x[0], 180);
  EXPECT_EQ(driver.dpi_y[0], 180);
  // The first index is the colour and the second the channel, so these two look at the red of
  // colour 1 and the blue of colour 0.
  EXPECT_EQ(driver.rgb[1][0], 0);
  EXPECT_EQ(driver.rgb[0][2], 255);
}

TEST(PrinterDriver, MissingOrFaultyDriverKeepsTheOneBefore) {
  // Together, head and colours lack just a resolution line. Cases built from both therefore fail
  // for the fault they name and not for some other omission.
  const std::string head = "type = printer driver\nformat = png\noutput = %n-%p.png\n";
  const std::string colours = "colors = 2\ncolor 0 = 255 255 255\ncolor 1 = 0 0 0\n";
  struct Case {
    const char* fault;
    std::string text;
    int error;
  };
  // The colour cases check the count from both sides: three declared with two given, and two
  // declared with a third given. A channel value may not exceed 255, hence the 256.
  const Case cases[] = {
      {"raster device", "type = raster device\nraster = memory\n", GK_ERR_WRONG_FILE_TYPE},
      {"no resolution", head + colours, GK_ERR_WRONG_FILE_TYPE},
      {"colour missing", head + "colors = 3\ncolor 0 = 1 2 3\ncolor 1 = 1 2 3\ndpi 0 = 10 x 10\n",
       GK_ERR_WRONG_FILE_TYPE},
      {"colour past the count", head + colours + "color 2 = 0 0 0\ndpi 0 = 10 x 10\n", GK_ERR_WRONG_FILE_TYPE},
      {"colour value 256", head + "colors = 2\ncolor 0 = 256 0 0\ncolor 1 = 0 0 0\ndpi 0 = 1 x 1\n",
       GK_ERR_WRONG_FILE_TYPE},
      {"unknown format", "type = printer driver\nformat = tiff\n", GK_ERR_WRONG_FILE_TYPE},
      {"unknown substitution", "type = printer driver\noutput = %s.png\n", GK_ERR_WRONG_FILE_TYPE},
      {"queue with a shell character", "type = printer driver\noutput = lp:office;rm\n", GK_ERR_WRONG_FILE_TYPE},
      {"resolution twice", head + colours + "dpi 0 = 10 x 10\ndpi 0 = 20 x 20\n", GK_ERR_WRONG_FILE_TYPE},
      {"no format", "type = printer driver\noutput = x.png\n" + colours + "dpi 0 = 1 x 1\n",
       GK_ERR_WRONG_FILE_TYPE},
  };
  for (const Case& c : cases) {
    ScratchFile file("faulty.prn", c.text);
    gk_reset();
    gk_load_printer_driver("gklasr.prn");
    gk_load_printer_driver("faulty.prn");
    EXPECT_EQ(take_error(), c.error) << c.fault;
    EXPECT_STREQ(kernel_state.driver.file, "gklasr.prn") << c.fault;
  }
  // The driver loaded in the last pass of the loop is still in place, so the missing file is
  // tested against it without another load.
  gk_load_printer_driver("nosuch.prn");
  EXPECT_EQ(take_error(), GK_ERR_FILE_NOT_FOUND);
  EXPECT_STREQ(kernel_state.driver.file, "gklasr.prn");
}

TEST(KernelFile, BadNamesAreInvalidFilenamesAndKeepTheDeviceAndDriverBefore) {
  // The long name is refused as a name. Were its length not checked, the missing file would give
  // GK_ERR_FILE_NOT_FOUND instead.
  const std::string long_name = std::string(60, 'a') + ".dev";  // 64 characters
  const char* const names[] = {nullptr, "", long_name.c_str()};
  for (const char* name : names) {
    // Gives the failure messages a printable text when the name is null.
    const char* shown = name ? name : "(null)";
    gk_reset();
    gk_set_device("gkvdem.dev");
    gk_load_printer_driver("gklasr.prn");
    int function = 0, error = 0;
    gk_set_device(name);
    // Unlike take_error, this query also tells which operation failed, so the two calls with the
    // same bad name can be told apart.
    gk_inq_error(&function, &error);
    EXPECT_EQ(function, GK_OP_SET_DEVICE) << shown;
    EXPECT_EQ(error, GK_ERR_INVALID_FILENAME) << shown;
    gk_load_printer_driver(name);
    gk_inq_error(&function, &error);
    EXPECT_EQ(function, GK_OP_LOAD_PRINTER_DRIVER) << shown;
    EXPECT_EQ(error, GK_ERR_INVALID_FILENAME) << shown;
    EXPECT_STREQ(kernel_state.device.name, "VDEM") << shown;
    EXPECT_STREQ(kernel_state.driver.file, "gklasr.prn") << shown;
  }
}

// The queue name holds letters, digits, an underscore and a dot, all accepted, unlike the
// semicolon refused above. The single resolution is numbered 3: resolutions need not start at 0,
// whereas a gap in the modes of a device is refused.
TEST(PrinterDriver, SpoolerQueueAndFilePatternsAreAccepted) {
  ScratchFile file("queue.prn",
                   "type = printer driver\nformat = pcl\noutput = lp:Office_2.east\ncolors = 2\n"
                   "color 0 = 255 255 255\ncolor 1 = 0 0 0\ndpi 3 = 300 x 300\n");
  gk_reset();
  gk_load_printer_driver("queue.prn");
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  EXPECT_STREQ(kernel_state.driver.output, "lp:Office_2.east");
}

// A raster is set up first, so the error can be put down to the driver that was not loaded.
TEST(Printing, PrintWithoutADriverIsNotInitialised) {
  std::vector<uint8_t> block;
  start_raster(&block, 8, 8);
  gk_print();
  int function = 0, error = 0;
  gk_inq_error(&function, &error);
  EXPECT_EQ(error, GK_ERR_NOT_INITIALIZED);
  EXPECT_EQ(function, GK_OP_PRINT);
}

TEST(Printing, SettingsAreKeptAsGiven) {
  gk_reset();
  // The values serve to be recognised again, nothing is printed with them. All 17 are compared, so
  // a short or shifted copy would be noticed.
  const int16_t attr[17] = {960, 720, 1, 0, 0, 1, 0, 3, 2, 1, 5, 6, 12, 0, -1, 0, 1};
  gk_set_printer_attr(attr);
  int16_t palette[48];
  for (int i = 0; i < 48; ++i) palette[i] = static_cast<int16_t>(i * 2);
  gk_set_palette(palette);
  gk_set_print_area(0, 0, 1, 1, -1, -1);
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  EXPECT_EQ(std::vector<int16_t>(kernel_state.printer_attr, kernel_state.printer_attr + 17),
            std::vector<int16_t>(attr, attr + 17));
  // The last entry, 47 * 2 = 94, shows that the copy reached the end of the 48 values.
  EXPECT_EQ(kernel_state.palette[47], 94);
  gk_set_print_area(0, 0, 2, 1, -1, -1);
  EXPECT_EQ(take_error(), GK_ERR_PARAMETER);
  // The refused call differs from the accepted one in its third value, 2 instead of 1. The 1.0
  // still stored shows that it changed nothing there.
  EXPECT_EQ(kernel_state.print_area[2], 1.0);
}

// The call fault seam: the chosen call latches the chosen error and still
// takes effect; other calls and other operations go through untouched.
int erase_calls = 0;
// The hook receives nothing but the operation, so the count has to live outside it, and a test
// must zero it before installing the hook. Other operations return before the increment and do not
// shift the count.
int fail_second_erase(GkOperation operation) {
  if (operation != GK_OP_ERASE) return GK_ERR_NONE;
  return ++erase_calls == 2 ? GK_ERR_PAPER_OUT : GK_ERR_NONE;
}

TEST(CallFault, TheChosenCallLatchesItsErrorAndStillRuns) {
  std::vector<uint8_t> block;
  start_raster(&block, 8, 2);
  erase_calls = 0;
  gk_set_call_fault(fail_second_erase);
  gk_set_color(1);
  gk_erase();
  int function = 0, error = 0;
  gk_inq_error(&function, &error);
  EXPECT_EQ(error, GK_ERR_NONE) << "the first erase";
  // The first erase filled the raster with colour 1, so erasing in colour 0 gives a visibly
  // different picture if the failing call really runs.
  gk_set_color(0);
  gk_erase();
  gk_inq_error(&function, &error);
  EXPECT_EQ(error, GK_ERR_PAPER_OUT);
  EXPECT_EQ(function, GK_OP_ERASE);
  EXPECT_EQ(picture(), rows({"........", "........"})) << "the failing erase still erased";
  gk_set_color(1);
  gk_erase();
  gk_inq_error(&function, &error);
  EXPECT_EQ(error, GK_ERR_NONE) << "the third erase";
  gk_reset();
  EXPECT_EQ(kernel_state.call_fault, nullptr) << "gk_reset removes the seam";
}

}  // namespace
