// Processes the window tests start: the X server, the game, the input tool. Every one is ended
// by its process id, with all the processes it started, when its owner goes, also when a test
// fails half-way; and each dies with the test process should that be killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace window_test {

struct LaunchOptions {
  // The program (looked up in PATH) and its arguments.
  std::vector<std::string> Arguments;
  // Empty: the test's own working directory.
  std::filesystem::path WorkingDirectory;
  // Changes to the test's environment: a value sets the variable, nullopt removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> Environment;
  // Standard output and standard error go to this file; empty: nowhere.
  std::filesystem::path OutputFile;
  // A descriptor the program inherits as descriptor 3 (for Xvfb's -displayfd); -1: none.
  int InheritedDescriptor = -1;
  // Descriptors the program gets as its standard output or standard error instead (a pipe
  // whose reader has gone, /dev/full); -1: OutputFile's.
  int StandardOutput = -1;
  int StandardError = -1;
  // Signals held back (blocked) when the program starts, as a starting process may leave them.
  // Every other signal starts as the system starts it: not blocked, not ignored.
  std::vector<int> BlockedSignals;
};

struct ExitStatus {
  bool Exited = false;  // false: ended by a signal
  int Code = 0;         // the exit code, or the signal's number
  [[nodiscard]] bool IsExitCode(int Expected) const { return Exited && Code == Expected; }
  [[nodiscard]] std::string Describe() const;
};

class ChildProcess {
 public:
  // Throws std::runtime_error if the program cannot be started (not installed, ...).
  explicit ChildProcess(const LaunchOptions& Options);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  [[nodiscard]] pid_t Pid() const { return FPid; }

  // Waits up to Limit for the process to end; nullopt while it still runs. Once it has ended,
  // every call returns how.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds Limit);

  // Kills the process and every process it started (by their ids), then reaps it.
  void Kill();

  // Asks the process to end (SIGTERM) and gives it Grace to do so; kills it after that.
  void Stop(std::chrono::milliseconds Grace);

 private:
  pid_t FPid = -1;
  std::optional<ExitStatus> FStatus;
};

// Runs a short command to its end. Throws std::runtime_error if it is still running after
// Limit (it is killed then) or cannot be started.
ExitStatus RunToEnd(const LaunchOptions& Options, std::chrono::milliseconds Limit);

// The processes below Root: its children, their children, and so on.
std::vector<pid_t> DescendantsOf(pid_t Root);

}  // namespace window_test
