/*
 * Runs a program in a child process with its standard output and standard error on two pipes,
 * collects both until each closes, then waits for the exit. Both pipes are drained together
 * through poll, so a child that fills one pipe cannot stall while the parent reads the other.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "TableTestSupport.h"

namespace trasvelo::test {

namespace {

// Takes whatever is ready. End of file, or any error other than an interrupted read, marks the
// pipe closed and ends the polling of it.
void ReadInto(int fd, std::string& into, bool& open) {
  char buf[4096];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    open = false;
  }
}

}  // namespace

Ran Run(const std::vector<std::string>& argv) {
  int out[2];
  int err[2];
  // O_CLOEXEC keeps these descriptors out of other programs; the dup2 copies in the child do not
  // carry the flag.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Ran ran;
  bool outOpen = true;
  bool errOpen = true;
  while (outOpen || errOpen) {
    // A negative descriptor makes poll skip a pipe that is already closed.
    pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR)
      break;
    if (fds[0].revents)
      ReadInto(out[0], ran.out, outOpen);
    if (fds[1].revents)
      ReadInto(err[0], ran.err, errOpen);
  }
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1. A failed execv shows as exit code 127.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

}  // namespace trasvelo::test
