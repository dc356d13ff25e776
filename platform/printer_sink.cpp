// The printer byte sink: files (temporary name, then rename), devices, and
// the print spooler through libcups.
#include "platform/platform.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cups/cups.h>

namespace {

// The spooler's calls, looked up in libcups when the first spooler job
// starts rather than linked: the library and the dozens it needs cost every
// run several milliseconds of start-up, and most runs print to files.
struct CupsCalls {
  decltype(&cupsAddOption) add_option = nullptr;
  decltype(&cupsFreeOptions) free_options = nullptr;
  decltype(&cupsCreateJob) create_job = nullptr;
  decltype(&cupsStartDocument) start_document = nullptr;
  decltype(&cupsWriteRequestData) write_request_data = nullptr;
  decltype(&cupsFinishDocument) finish_document = nullptr;
  decltype(&cupsCancelJob2) cancel_job = nullptr;
};

template <typename Call>
int look_up(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(dlsym(library, name));
  return *call != nullptr;
}

// The calls, or null when libcups (its version 2 interface) cannot be loaded.
const CupsCalls* cups() {
  static CupsCalls calls;
  static int state = 0;  // 0 not tried, 1 loaded, -1 not available
  if (state == 0) {
    state = -1;
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr && look_up(library, "cupsAddOption", &calls.add_option) &&
        look_up(library, "cupsFreeOptions", &calls.free_options) &&
        look_up(library, "cupsCreateJob", &calls.create_job) &&
        look_up(library, "cupsStartDocument", &calls.start_document) &&
        look_up(library, "cupsWriteRequestData", &calls.write_request_data) &&
        look_up(library, "cupsFinishDocument", &calls.finish_document) &&
        look_up(library, "cupsCancelJob2", &calls.cancel_job))
      state = 1;
  }
  return state == 1 ? &calls : nullptr;
}

int copy_text(char* out, std::size_t size, const char* text) {
  const std::size_t length = std::strlen(text);
  if (length >= size) return 0;
  std::memcpy(out, text, length + 1);
  return 1;
}

// The directory part of a path ("." for a bare name).
std::string directory_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) return ".";
  if (slash == path) return "/";
  return std::string(path, static_cast<std::size_t>(slash - path));
}

int open_device(PrinterSink* sink, const char* path) {
  const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  sink->kind = SinkKind::device;
  sink->descriptor = fd;
  return 1;
}

int open_file(PrinterSink* sink, const char* path) {
  struct stat info {};
  if (stat(path, &info) == 0) {
    // An existing file is replaced only when it may be written: a read-only
    // file keeps its contents, also for root, whom access() lets write it.
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || access(path, W_OK) != 0)
      return 0;
  } else if (errno != ENOENT) {
    return 0;
  }
  const std::string directory = directory_of(path);
  const char* slash = std::strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  if (!*base) return 0;
  const std::string temp = directory + "/." + base + ".XXXXXX";
  if (temp.size() >= sizeof sink->temp_path) return 0;
  std::memcpy(sink->temp_path, temp.c_str(), temp.size() + 1);
  const int fd = mkostemp(sink->temp_path, O_CLOEXEC);
  if (fd < 0) {
    sink->temp_path[0] = '\0';
    return 0;
  }
  // mkstemp makes the file private; the finished file gets the usual
  // permissions of a new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  sink->kind = SinkKind::file;
  sink->descriptor = fd;
  return 1;
}

void close_descriptor(PrinterSink* sink) {
  if (sink->descriptor >= 0) close(sink->descriptor);
  sink->descriptor = -1;
}

}  // namespace

int sink_open_path(PrinterSink* sink, const char* host_path) {
  *sink = PrinterSink{};
  if (!host_path || !*host_path || !copy_text(sink->path, sizeof sink->path, host_path)) return 0;
  struct stat info {};
  if (stat(host_path, &info) == 0 &&
      (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
    return open_device(sink, host_path);
  return open_file(sink, host_path);
}

int sink_open_spooler(PrinterSink* sink, const char* queue, const char* title,
                      const char* document_format, int copies) {
  *sink = PrinterSink{};
  if (!queue || !*queue || !copy_text(sink->queue, sizeof sink->queue, queue)) return 0;
  const CupsCalls* calls = cups();
  if (calls == nullptr) return 0;
  cups_option_t* options = nullptr;
  int option_count = 0;
  if (copies > 1) {
    char value[16];
    std::snprintf(value, sizeof value, "%d", copies);
    option_count = calls->add_option("copies", value, option_count, &options);
  }
  const int job = calls->create_job(CUPS_HTTP_DEFAULT, queue, title ? title : "", option_count, options);
  calls->free_options(option_count, options);
  if (job <= 0) return 0;
  sink->kind = SinkKind::spooler;
  sink->job_id = job;
  if (calls->start_document(CUPS_HTTP_DEFAULT, queue, job, title ? title : "", document_format, 1) !=
      HTTP_STATUS_CONTINUE) {
    sink_abort(sink);
    return 0;
  }
  return 1;
}

int sink_write(PrinterSink* sink, const void* bytes, std::size_t count) {
  const char* p = static_cast<const char*>(bytes);
  if (sink->kind == SinkKind::spooler) {
    if (count == 0) return 1;
    return cups()->write_request_data(CUPS_HTTP_DEFAULT, p, count) == HTTP_STATUS_CONTINUE;
  }
  if (sink->descriptor < 0) return 0;
  if (count > 0) sink->unsynced = 1;
  while (count > 0) {
    const ssize_t written = write(sink->descriptor, p, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return 0;
    p += written;
    count -= static_cast<std::size_t>(written);
  }
  return 1;
}

int sink_flush(PrinterSink* sink) {
  if (sink->kind != SinkKind::file) return 1;
  if (fdatasync(sink->descriptor) != 0) return 0;
  sink->unsynced = 0;
  return 1;
}

int sink_commit(PrinterSink* sink) {
  int ok = 1;
  switch (sink->kind) {
    case SinkKind::none:
      return 0;
    case SinkKind::file:
      // A full disk may only show when the data reaches it. After a
      // sink_flush with nothing written since, the data and the size that
      // reads it back are on the disk already; a second sync would only
      // add the file's times, and wait for the journal once more.
      ok = !sink->unsynced || fsync(sink->descriptor) == 0;
      ok = close(sink->descriptor) == 0 && ok;
      sink->descriptor = -1;
      ok = ok && rename(sink->temp_path, sink->path) == 0;
      if (!ok) {
        sink_abort(sink);
        return 0;
      }
      break;
    case SinkKind::device:
      ok = close(sink->descriptor) == 0;
      sink->descriptor = -1;
      break;
    case SinkKind::spooler:
      if (cups()->finish_document(CUPS_HTTP_DEFAULT, sink->queue) != IPP_STATUS_OK) {
        sink_abort(sink);
        return 0;
      }
      break;
  }
  *sink = PrinterSink{};
  return ok;
}

void sink_abort(PrinterSink* sink) {
  switch (sink->kind) {
    case SinkKind::none:
      break;
    case SinkKind::file:
      close_descriptor(sink);
      if (sink->temp_path[0]) unlink(sink->temp_path);
      break;
    case SinkKind::device:
      close_descriptor(sink);
      break;
    case SinkKind::spooler:
      if (sink->job_id > 0) cups()->cancel_job(CUPS_HTTP_DEFAULT, sink->queue, sink->job_id, 0);
      break;
  }
  *sink = PrinterSink{};
}
