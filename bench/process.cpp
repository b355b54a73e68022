/*
 * Starts and stops the benchmark's child processes with posix_spawn and locates programs.
 * ProgramPath reads /proc/self/exe, and ProgramFolder gives the folder the responder is started
 * from. StartReadingFirstLine spawns a program with its standard output on a pipe and blocks until
 * the first line arrives, so the caller has the responder's port before going on; Stop later sends
 * SIGTERM and reaps the process. RunQuietly spawns a program found through PATH, discards its
 * output, and waits for its exit status, which OnPath's lookup decides beforehand whether to try.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace bench {
namespace {

// The pointers point into the strings of args, so they last only as long as args; the trailing
// nullptr ends the list as exec expects.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::string ProgramPath() {
  char path[4096];
  // readlink writes no terminating zero, so the string is built from the returned length n; on
  // failure the path is empty and ProgramFolder then returns ".".
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, static_cast<std::size_t>(n));
}

std::string ProgramFolder() {
  const std::string path = ProgramPath();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

pid_t StartReadingFirstLine(const std::string& program, const std::vector<std::string>& args,
                            std::string* firstLine) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // The child keeps only the write end, now its standard output.
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Argv(all);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read sees end of file if the child exits before
  // writing a line, rather than waiting forever.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return -1;
  }
  firstLine->clear();
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') firstLine->push_back(c);
  close(pipeFds[0]);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  // Waits for the exit so that no zombie is left.
  waitpid(pid, &status, 0);
}

int RunQuietly(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = Argv(args);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal reports -1, the same as one that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string rest = path;
  std::size_t start = 0;
  // Using <= also checks the empty field after a trailing colon; empty fields mean ".", so
  // "/usr/bin::/bin" tries /usr/bin, . and /bin.
  while (start <= rest.size()) {
    const std::size_t colon = rest.find(':', start);
    const std::string folder =
        rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return false;
}

}  // namespace bench
