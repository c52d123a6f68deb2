#pragma once
// What the runtime and server tests share: a registry of their own, statuses that print by name,
// files read whole, and programs run without a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Server.h"
#include "support/TempFolder.h"

extern char** environ;

#define EXPECT_HR(expected, actual) \
  EXPECT_EQ(com::DescribeStatus(expected), com::DescribeStatus(actual))
#define ASSERT_HR(expected, actual) \
  ASSERT_EQ(com::DescribeStatus(expected), com::DescribeStatus(actual))

namespace com_test {

// Sets an environment variable for as long as it lives, or removes it when `value` is empty.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(previous_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> previous_;
};

// A temporary folder, the current directory meanwhile, whose file "registry" is the registry.
class ScopedRegistry {
 public:
  ScopedRegistry() : registry_("COM_REGISTRY", folder_.File("registry")) {}
  const testing_support::TempFolder& Folder() const { return folder_; }
  std::string File() const { return folder_.File("registry"); }

 private:
  testing_support::TempFolder folder_;
  ScopedEnv registry_;
};

inline std::string ReadWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs a program with these arguments, in this environment, and waits for it. One that has not
// ended after a minute is taken to hang: it is killed and counts as failed (exit code -1).
inline ProgramRun RunProgram(const std::vector<std::string>& arguments,
                             const std::string& outputFile) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; (ended = waitpid(pid, &status, WNOHANG)) == 0 && waited < 6000; ++waited) {
      usleep(10000);
    }
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    run.exitCode = ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.output = ReadWhole(outputFile);
  return run;
}

}  // namespace com_test
