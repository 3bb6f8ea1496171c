#include "support/Process.h"

#include <stdexcept>

#ifdef _WIN32
#include <vcl/regapi/RegApi.h>
// After vcl/RegApi.h, whose constants <windows.h> would otherwise turn into macros first.
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vellum_test {

#ifdef _WIN32

namespace {
HANDLE H(intptr_t value) { return reinterpret_cast<HANDLE>(value); }
intptr_t I(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

std::string Quote(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string quoted = "\"";
  size_t slashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    quoted.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    quoted += c;
  }
  quoted.append(slashes * 2, '\\');
  return quoted + "\"";
}
}  // namespace

Process::Process(const std::string& program, const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  std::string line = Quote(program);
  for (const std::string& a : args) line += " " + Quote(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                      nullptr, nullptr, &startup, &info))
    throw std::runtime_error("cannot start " + program);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(info.hThread);
  FId = info.dwProcessId;
  FProcess = I(info.hProcess);
  FIn = I(inWrite);
  FOut = I(outRead);
}

Process::~Process() {
  if (!FReaped) {
    Kill();
    Wait();
  }
  CloseInput();
  if (FOut != -1) CloseHandle(H(FOut));
  if (FProcess) CloseHandle(H(FProcess));
}

bool Process::WriteLine(const std::string& line) {
  if (FIn == -1) return false;
  const std::string text = line + "\n";
  DWORD written = 0;
  return WriteFile(H(FIn), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

void Process::CloseInput() {
  if (FIn != -1) CloseHandle(H(FIn));
  FIn = -1;
}

bool Process::Fill(int timeoutMs) {
  const ULONGLONG deadline =
      GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    DWORD ready = 0;
    if (!PeekNamedPipe(H(FOut), nullptr, 0, nullptr, &ready, nullptr)) {
      FEof = true;
      return false;
    }
    if (ready > 0) break;
    if (timeoutMs >= 0 && GetTickCount64() >= deadline) return false;
    Sleep(1);
  }
  char buffer[4096];
  DWORD got = 0;
  if (!ReadFile(H(FOut), buffer, sizeof buffer, &got, nullptr) || got == 0) {
    FEof = true;
    return false;
  }
  FBuffer.append(buffer, got);
  return true;
}

void Process::Kill() {
  if (!FReaped) TerminateProcess(H(FProcess), 137);
}

void Process::Interrupt() {
  // A process group of its own takes Ctrl+Break only; a console program handles both alike.
  GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(FId));
}

int Process::Wait() {
  if (FReaped) return FStatus;
  WaitForSingleObject(H(FProcess), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(H(FProcess), &code);
  FReaped = true;
  FStatus = static_cast<int>(code);
  return FStatus;
}

std::string BuiltProgram(const char* path) {
  std::string program = path;
  if (program.empty() || program[0] != '/') return program;
  for (char& c : program)
    if (c == '/') c = '\\';
  return "Z:" + program;
}

bool RunningOnWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

void EnterTestTree() {
  char tree[512];
  const DWORD length = GetEnvironmentVariableA("VELLUM_TEST_TREE", tree, sizeof tree);
  if (length == 0 || length >= sizeof tree) return;
  const ::HKEY roots[vcl::regapi::RootCount] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
                                                HKEY_LOCAL_MACHINE, HKEY_USERS,
                                                HKEY_CURRENT_CONFIG};
  ::HKEY targets[vcl::regapi::RootCount] = {};
  for (int i = 0; i < vcl::regapi::RootCount; ++i) {
    const std::string path =
        std::string(tree) + "\\" + vcl::regapi::RootName(static_cast<vcl::regapi::Root>(i));
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &targets[i]) !=
        ERROR_SUCCESS)
      throw std::runtime_error("cannot open the test tree " + path);
  }
  for (int i = 0; i < vcl::regapi::RootCount; ++i) RegOverridePredefKey(roots[i], targets[i]);
}

#else

Process::Process(const std::string& program, const std::vector<std::string>& args) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  FId = pid;
  FIn = in[1];
  FOut = out[0];
  ::signal(SIGPIPE, SIG_IGN);  // a child gone shows as a failed write
}

Process::~Process() {
  if (!FReaped) {
    Kill();
    Wait();
  }
  CloseInput();
  if (FOut != -1) close(static_cast<int>(FOut));
}

bool Process::WriteLine(const std::string& line) {
  if (FIn == -1) return false;
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(static_cast<int>(FIn), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void Process::CloseInput() {
  if (FIn != -1) close(static_cast<int>(FIn));
  FIn = -1;
}

bool Process::Fill(int timeoutMs) {
  pollfd p{static_cast<int>(FOut), POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(static_cast<int>(FOut), buffer, sizeof buffer);
  if (n <= 0) {
    FEof = true;
    return false;
  }
  FBuffer.append(buffer, static_cast<size_t>(n));
  return true;
}

void Process::Kill() {
  if (!FReaped) kill(static_cast<pid_t>(FId), SIGKILL);
}

void Process::Interrupt() {
  if (!FReaped) kill(static_cast<pid_t>(FId), SIGINT);
}

int Process::Wait() {
  if (FReaped) return FStatus;
  int status = 0;
  while (waitpid(static_cast<pid_t>(FId), &status, 0) < 0 && errno == EINTR) {
  }
  FReaped = true;
  FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return FStatus;
}

void EnterTestTree() {}

std::string BuiltProgram(const char* path) { return path; }

bool RunningOnWine() { return false; }

#endif

bool Process::ReadLine(std::string* line, int timeoutMs) {
  for (;;) {
    const size_t end = FBuffer.find('\n');
    if (end != std::string::npos) {
      *line = FBuffer.substr(0, end);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      FBuffer.erase(0, end + 1);
      return true;
    }
    if (FEof || !Fill(timeoutMs)) return false;
  }
}

}  // namespace vellum_test
