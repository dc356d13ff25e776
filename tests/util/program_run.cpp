// program_run.cpp: one child process, waited for with a time limit.
#include "tests/util/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/util/scratch_dir.h"

// Forks a child that runs the program with its output going to two files, polls until it ends or
// the time is up, and reads the files back. A child over the limit is killed and waited for, so
// none is left behind. The exit code stays -1 after a failed fork, a kill or an end by a signal;
// 120 means that the child's setup failed, 122 that the program could not be started.
ProgramOutcome run_program(const std::string& binary, const std::vector<std::string>& arguments,
                           const std::string& directory,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           int limit_ms, ProgramInput input) {
  const std::string out_path = directory + "/.out";
  const std::string error_path = directory + "/.err";
  // Everything the child needs is made before the fork.
  std::vector<std::string> copies;
  copies.push_back(binary);
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of copies, so copies must be complete before this loop and
  // unchanged after it.
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  ProgramOutcome outcome;
  pid_t child = fork();
  if (child < 0) return outcome;
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(120);
    dup2(in, 0);
    // Closed only after the files are open, since open would otherwise give the free number 0 to
    // one of them.
    if (input == ProgramInput::closed) close(0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("LC_ALL", "C", 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execvp(binary.c_str(), argv.data());
    _exit(122);
  }
  int status = 0;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; waited += 2) {
    if (waited >= limit_ms) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      status = -1;
      break;
    }
    usleep(2000);
  }
  if (status != -1 && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  outcome.out = read_file(out_path);
  outcome.errors = read_file(error_path);
  return outcome;
}
