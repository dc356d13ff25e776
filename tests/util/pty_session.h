// pty_session.h: the real program on the slave side of a pseudo-terminal,
// for tests that drive it as a user would: read the screen until a text
// appears, type keys, wait for the exit, compare the terminal's modes.
#pragma once

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <utility>
#include <vector>

class PtySession {
 public:
  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  // Kills a program still running and closes the terminal.
  ~PtySession();

  // Opens the terminal and records its modes; false on failure.
  bool open();
  // Starts `binary` in `directory`, in a session of its own with the
  // terminal as its standard streams, LC_ALL=C (raw code page 437 bytes), no
  // core files, and the extra environment. False when it could not fork.
  bool launch(const std::string& binary, const std::string& directory,
              const std::vector<std::pair<std::string, std::string>>& environment = {});

  // Reads the screen until `text` appears after what earlier calls took;
  // returns what was read up to and including it, or "<never saw TEXT>"
  // followed by the rest when the program ended or stayed silent too long.
  std::string read_until(const std::string& text);
  // read_until, as a condition.
  bool saw(const std::string& text);
  void type(const std::string& keys);
  // The wait status once the program has ended; -1 when it did not end in
  // time (it is then still running).
  int wait_status();
  // Forgets what was read, for a fresh run on the same terminal.
  void clear_screen();

  // Everything the program has shown.
  const std::string& screen() const { return screen_; }
  pid_t child() const { return child_; }
  // The modes found when the terminal was opened, and the modes now.
  const termios& modes_before() const { return before_; }
  bool modes_now(termios* modes) const;

 private:
  std::string slave_name_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  termios before_ = {};
  std::string screen_;
  std::size_t consumed_ = 0;
};
