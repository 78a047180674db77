/*
 * Starts programs with fork and exec, waits for them against a time limit, and kills them with
 * their descendants. The constructor prepares arguments, environment, descriptors and signal set
 * before it forks; the child puts them in place and runs the program. A pipe carries an exec
 * failure back, so construction either returns with the program running or throws. From then on a
 * set FStatus means the process has been reaped and its id must not be signalled again.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

namespace window_test {

namespace {

using Clock = std::chrono::steady_clock;

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int Value = -1) : FValue(Value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  [[nodiscard]] int Get() const { return FValue; }
  void Close() {
    // Forgetting the number lets the destructor run after an early Close without closing a
    // descriptor that has since been given the same number.
    if (FValue >= 0) {
      close(FValue);
      FValue = -1;
    }
  }

 private:
  int FValue;
};

std::string ErrorText(int Error) { return std::strerror(Error); }

// NAME=VALUE strings: the test's environment with Changes applied.
std::vector<std::string> EnvironmentWith(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& Changes) {
  // Variables named in Changes are dropped first, so that no old entry stands beside the new one.
  // With HOME=/a and LANG=C, the changes {LANG, C.UTF-8} and {HOME, nullopt} leave only
  // LANG=C.UTF-8.
  std::vector<std::string> Result;
  for (char** Entry = environ; *Entry != nullptr; ++Entry) {
    const std::string Variable(*Entry);
    const std::string Name = Variable.substr(0, Variable.find('='));
    const bool Changed = std::any_of(Changes.begin(), Changes.end(),
                                     [&](const auto& Change) { return Change.first == Name; });
    if (!Changed) {
      Result.push_back(Variable);
    }
  }
  for (const auto& [Name, Value] : Changes) {
    if (Value) {
      Result.push_back(Name + "=" + *Value);
    }
  }
  return Result;
}

// The pointers lead into Strings, which must stay alive and unchanged until the exec; the null
// marks the end of the array for it.
std::vector<char*> PointersTo(std::vector<std::string>& Strings) {
  std::vector<char*> Result;
  Result.reserve(Strings.size() + 1);
  for (std::string& Text : Strings) {
    Result.push_back(Text.data());
  }
  Result.push_back(nullptr);
  return Result;
}

// Between fork and exec only async-signal-safe calls: everything is prepared before the fork.
[[noreturn]] void BecomeProgram(const char* WorkingDirectory, int Input, int Output, int Error,
                                int Inherited, int ErrorReport, pid_t Parent,
                                const sigset_t& Blocked, char** Arguments, char** Environment) {
  // Dies with the test process, should that be killed before it ends this one.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Had the parent died before the prctl call, its death signal would never come; a changed parent
  // id shows that.
  if (getppid() != Parent) {
    _exit(127);
  }
  // The program's signals start as the system starts them, whatever the test's are (a test
  // run put in the background by a script ignores SIGINT).
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGALRM}) {
    signal(Signal, SIG_DFL);
  }
  sigprocmask(SIG_SETMASK, &Blocked, nullptr);
  // Copies numbered 10 or higher come first because the dup2 calls below overwrite 0 to 4: with
  // the report pipe at 3, placing the inherited descriptor there would cut it off. dup2 from a
  // copy also leaves close-on-exec clear on 1, 2 and 3, so they survive the exec.
  const int KeptCopy = Inherited >= 0 ? fcntl(Inherited, F_DUPFD, 10) : -1;
  const int ReportCopy = fcntl(ErrorReport, F_DUPFD, 10);
  const int OutputCopy = fcntl(Output, F_DUPFD, 10);
  const int ErrorCopy = fcntl(Error, F_DUPFD, 10);
  dup2(Input, 0);
  dup2(OutputCopy, 1);
  dup2(ErrorCopy, 2);
  if (KeptCopy >= 0) {
    dup2(KeptCopy, 3);
  } else {
    close(3);  // the program gets only what it is given (a limit on descriptors counts them)
  }
  dup2(ReportCopy, 4);
  // dup2 cleared this flag; without it the running program would keep the pipe open and the
  // constructor would go on waiting in its read.
  fcntl(4, F_SETFD, FD_CLOEXEC);
  close_range(5, ~0U, 0);
  int Failure = 0;
  if (WorkingDirectory[0] != '\0' && chdir(WorkingDirectory) != 0) {
    Failure = errno;
  } else {
    // Returns only on failure. After the chdir a relative path with a slash starts from
    // WorkingDirectory; a bare name is looked up in the test's PATH, not in one set through
    // Environment.
    execvpe(Arguments[0], Arguments, Environment);
    Failure = errno;
  }
  [[maybe_unused]] const ssize_t Written = write(4, &Failure, sizeof Failure);
  _exit(127);
}

}  // namespace

std::string ExitStatus::Describe() const {
  if (Exited) {
    return "exit code " + std::to_string(Code);
  }
  return "killed by signal " + std::to_string(Code) + " (" + strsignal(Code) + ")";
}

ChildProcess::ChildProcess(const LaunchOptions& Options) {
  if (Options.Arguments.empty()) {
    throw std::invalid_argument("ChildProcess: no program given");
  }
  std::vector<std::string> Arguments = Options.Arguments;
  std::vector<std::string> Environment = EnvironmentWith(Options.Environment);
  std::vector<char*> ArgumentPointers = PointersTo(Arguments);
  std::vector<char*> EnvironmentPointers = PointersTo(Environment);
  const std::string WorkingDirectory = Options.WorkingDirectory.string();

  const Descriptor Input(open("/dev/null", O_RDONLY | O_CLOEXEC));
  // Opened before the child changes directory, so a relative OutputFile starts from the test's
  // directory. Standard output and error share this one open file and its offset, so neither
  // overwrites the other.
  const Descriptor Output(
      Options.OutputFile.empty()
          ? open("/dev/null", O_WRONLY | O_CLOEXEC)
          : open(Options.OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (Input.Get() < 0 || Output.Get() < 0) {
    throw std::runtime_error("cannot open the output of " + Arguments[0] + ": " + ErrorText(errno));
  }
  std::array<int, 2> Report{};
  if (pipe2(Report.data(), O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2: " + ErrorText(errno));
  }
  Descriptor ReportRead(Report[0]);
  Descriptor ReportWrite(Report[1]);

  sigset_t Blocked;
  sigemptyset(&Blocked);
  for (const int Signal : Options.BlockedSignals) {
    sigaddset(&Blocked, Signal);
  }
  const int StandardOutput = Options.StandardOutput >= 0 ? Options.StandardOutput : Output.Get();
  const int StandardError = Options.StandardError >= 0 ? Options.StandardError : Output.Get();

  const pid_t Parent = getpid();
  FPid = fork();
  if (FPid < 0) {
    throw std::runtime_error("fork: " + ErrorText(errno));
  }
  if (FPid == 0) {
    BecomeProgram(WorkingDirectory.c_str(), Input.Get(), StandardOutput, StandardError,
                  Options.InheritedDescriptor, ReportWrite.Get(), Parent, Blocked,
                  ArgumentPointers.data(), EnvironmentPointers.data());
  }
  // While this write end is open, the read below would see no end of file after a successful exec.
  ReportWrite.Close();
  // The report pipe closes on a successful exec; otherwise it carries the errno.
  int Error = 0;
  ssize_t Read = 0;
  do {
    Read = read(ReportRead.Get(), &Error, sizeof Error);
  } while (Read < 0 && errno == EINTR);
  if (Read == static_cast<ssize_t>(sizeof Error)) {
    // A throwing constructor runs no destructor, so the failed child is reaped here.
    waitpid(FPid, nullptr, 0);
    FPid = -1;
    throw std::runtime_error("cannot run " + Arguments[0] + ": " + ErrorText(Error));
  }
}

ChildProcess::~ChildProcess() { Kill(); }

std::optional<ExitStatus> ChildProcess::WaitForExit(std::chrono::milliseconds Limit) {
  const auto Deadline = Clock::now() + Limit;
  while (!FStatus) {
    int Status = 0;
    // Asked before the clock is read, so a Limit of 0 ms still makes one check.
    const pid_t Result = waitpid(FPid, &Status, WNOHANG);
    if (Result == FPid) {
      FStatus = WIFEXITED(Status) ? ExitStatus{true, WEXITSTATUS(Status)}
                                  : ExitStatus{false, WTERMSIG(Status)};
    } else if (Result < 0 && errno != EINTR) {
      throw std::runtime_error("waitpid: " + ErrorText(errno));
    } else if (Clock::now() >= Deadline) {
      return std::nullopt;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return FStatus;
}

void ChildProcess::Kill() {
  // An id of -1 would make kill address every process the test may signal, and a reaped id may
  // already belong to another process.
  if (FPid <= 0 || FStatus) {
    return;
  }
  // Stopped first, so that it starts nothing more while its descendants are collected.
  kill(FPid, SIGSTOP);
  // Collected while the process still exists: once it dies, its children get another parent and
  // can no longer be traced to it.
  for (const pid_t Descendant : DescendantsOf(FPid)) {
    kill(Descendant, SIGKILL);
  }
  kill(FPid, SIGKILL);
  int Status = 0;
  while (waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {
  }
  FStatus = ExitStatus{false, SIGKILL};
}

void ChildProcess::Stop(std::chrono::milliseconds Grace) {
  if (FPid <= 0 || FStatus) {
    return;
  }
  kill(FPid, SIGTERM);
  if (!WaitForExit(Grace)) {
    Kill();
  }
}

ExitStatus RunToEnd(const LaunchOptions& Options, std::chrono::milliseconds Limit) {
  ChildProcess Process(Options);
  if (const auto Status = Process.WaitForExit(Limit)) {
    return *Status;
  }
  // The throw destroys Process, whose destructor kills the command and its descendants.
  throw std::runtime_error(Options.Arguments.front() + " did not end within " +
                           std::to_string(Limit.count()) + " ms");
}

// Takes one pass over /proc to map parents to children, then walks down from Root, which is not in
// the result. If 100 started 200 and 201, and 200 started 300, a parent comes before its children:
// 200 before 300.
std::vector<pid_t> DescendantsOf(pid_t Root) {
  std::multimap<pid_t, pid_t> ChildrenOf;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
    const std::string Name = Entry.path().filename().string();
    if (Name.empty() || !std::all_of(Name.begin(), Name.end(),
                                     [](unsigned char C) { return std::isdigit(C) != 0; })) {
      continue;
    }
    std::ifstream Stat(Entry.path() / "stat");
    std::string Line;
    if (!std::getline(Stat, Line)) {
      continue;  // gone meanwhile
    }
    // "pid (command) state ppid ...": the command may hold blanks and parentheses.
    const auto CommandEnd = Line.rfind(')');
    if (CommandEnd == std::string::npos) {
      continue;
    }
    char State = 0;
    int ParentId = 0;
    // For "12 (a) b) S 7 ..." the text after the last parenthesis gives state S and parent 7,
    // stored as 7 -> 12.
    if (std::sscanf(Line.c_str() + CommandEnd + 1, " %c %d", &State, &ParentId) == 2) {
      ChildrenOf.emplace(ParentId, std::stoi(Name));
    }
  }
  std::vector<pid_t> Result;
  std::vector<pid_t> Pending{Root};
  while (!Pending.empty()) {
    const pid_t Parent = Pending.back();
    Pending.pop_back();
    const auto [First, Last] = ChildrenOf.equal_range(Parent);
    for (auto Child = First; Child != Last; ++Child) {
      Result.push_back(Child->second);
      Pending.push_back(Child->second);
    }
  }
  return Result;
}

}  // namespace window_test
