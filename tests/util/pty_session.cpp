// The program on a pseudo-terminal, for the driven session tests.
#include "tests/util/pty_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Upper bound for the program to answer, so that a broken build fails
// instead of hanging; the program normally answers at once.
constexpr int ANSWER_LIMIT_MS = 20000;

}  // namespace

// SIGKILL cannot be caught, so the waitpid after it returns. After wait_status has collected the
// program child_ is -1, and nothing is killed here.
PtySession::~PtySession() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// The slave side stays open in the test itself, so modes_now can still read the modes after the
// program has ended. O_NOCTTY keeps the terminal from becoming the test's own controlling
// terminal.
bool PtySession::open() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
  slave_name_ = ptsname(master_);
  slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
  return slave_ >= 0 && tcgetattr(slave_, &before_) == 0;
}

bool PtySession::launch(const std::string& binary, const std::string& directory,
                        const std::vector<std::pair<std::string, std::string>>& environment) {
  child_ = fork();
  if (child_ < 0) return false;
  if (child_ == 0) {
    // The new session starts without a controlling terminal. The open below leaves out O_NOCTTY,
    // so the slave can take that role and keys such as Ctrl-C can reach the program as signals.
    setsid();
    rlimit no_core = {0, 0};  // SIGQUIT would leave a core file
    setrlimit(RLIMIT_CORE, &no_core);
    int terminal = ::open(slave_name_.c_str(), O_RDWR);
    if (terminal < 0) _exit(120);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(terminal, 2);
    // The codes 120, 121 and 122 tell a failed terminal, directory and program start apart in the
    // wait status.
    if (chdir(directory.c_str()) != 0) _exit(121);
    setenv("LC_ALL", "C", 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execl(binary.c_str(), "vntdot", static_cast<char*>(nullptr));
    _exit(122);
  }
  return true;
}

std::string PtySession::read_until(const std::string& text) {
  // The deadline is set once for the whole call, so a program that keeps writing other text cannot
  // put it off.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_LIMIT_MS);
  while (screen_.find(text, consumed_) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    screen_.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t at = screen_.find(text, consumed_);
  if (at == std::string::npos) return "<never saw " + text + ">" + screen_.substr(consumed_);
  std::string part = screen_.substr(consumed_, at + text.size() - consumed_);
  // Moves past the text found, so the next call looks only at what follows. With "ab>cd>" on the
  // screen, two calls for ">" give "ab>" and then "cd>". A failed call leaves the position alone.
  consumed_ = at + text.size();
  return part;
}

bool PtySession::saw(const std::string& text) {
  return read_until(text).rfind("<never saw ", 0) != 0;
}

void PtySession::type(const std::string& keys) {
  ssize_t written = write(master_, keys.data(), keys.size());
  (void)written;
}

int PtySession::wait_status() {
  int status = -1;
  for (int i = 0; i < ANSWER_LIMIT_MS / 10; ++i) {
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      // Once collected, the process number may be used again by the system, so the destructor must
      // not send a signal to it.
      child_ = -1;
      return status;
    }
    usleep(10000);
  }
  return -1;
}

void PtySession::clear_screen() {
  screen_.clear();
  // Must go back to 0 together with the text, because substr throws when its start lies past the
  // end.
  consumed_ = 0;
}

bool PtySession::modes_now(termios* modes) const { return tcgetattr(slave_, modes) == 0; }
