// The single-instance guard on Windows, across real processes: this program starts copies of
// itself that take the guard the way start-up does and say what they got.
//
// `InstanceGuard_windows_test --take NAME` takes the guard NAME, writes "held", "already running"
// or "cannot create" on a line of its own and, holding the guard, waits until its standard input
// ends. It ends with code 0 in every case, as the program does.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "InstanceGuard.h"

namespace {

const char* ResultText(TGuardResult result) {
  switch (result) {
    case TGuardResult::grHeld: return "held";
    case TGuardResult::grTakenByAnother: return "already running";
    case TGuardResult::grCannotCreate: return "cannot create";
  }
  return "?";
}

// The copy's side: take the guard, report, hold it until standard input ends.
int TakeAndHold(const char* name) {
  const TGuardResult result = AcquireInstanceGuard(name);
  std::printf("%s\n", ResultText(result));
  std::fflush(stdout);
  if (result != TGuardResult::grHeld) return 0;
  char buffer[64];
  DWORD count = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &count, nullptr) &&
         count > 0)
    continue;
  return 0;
}

// The full path of this program's file.
std::wstring OwnPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

// How long a wait for a process to end may take before the test counts it as hanging: generous,
// since a loaded machine (or wine starting its services) can stall a start for seconds.
constexpr DWORD HangLimitMs = 60000;

// Waits up to HangLimitMs for PROCESS to end; returns its exit code, or STILL_ACTIVE.
DWORD WaitForExit(HANDLE process) {
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process, HangLimitMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(process, &code);
  return code;
}

// A copy of this program that took the guard NAME, with the line it answered.
class GuardCopy {
 public:
  explicit GuardCopy(const std::string& name) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &input_, &inheritable, 0)) return;
    if (!CreatePipe(&output_, &childOutput, &inheritable, 0)) return;
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);

    const std::wstring self = OwnPath();
    std::wstring commandLine =
        L"\"" + self + L"\" --take " + std::wstring(name.begin(), name.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const bool started = CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process_);
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!started) return;
    char c = 0;
    DWORD count = 0;
    while (ReadFile(output_, &c, 1, &count, nullptr) && count == 1 && c != '\n')
      if (c != '\r') answer_ += c;
  }
  ~GuardCopy() {
    if (process_.hProcess) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, HangLimitMs);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (input_) CloseHandle(input_);
    if (output_) CloseHandle(output_);
  }
  GuardCopy(const GuardCopy&) = delete;
  GuardCopy& operator=(const GuardCopy&) = delete;

  // What the copy said it got: "held", "already running", "cannot create"; empty when it did not
  // start.
  const std::string& answer() const { return answer_; }
  HANDLE process() const { return process_.hProcess; }
  DWORD id() const { return process_.dwProcessId; }

  // Ends the copy's standard input, after which a holder returns from main.
  void EndInput() {
    CloseHandle(input_);
    input_ = nullptr;
  }

 private:
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  std::string answer_;
};

// Runs COMMANDLINE to its end; returns its exit code, or STILL_ACTIVE when it did not start or
// had not ended within HangLimitMs (it is then ended).
DWORD RunCommand(std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return STILL_ACTIVE;
  const DWORD code = WaitForExit(process.hProcess);
  if (code == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

// A guard name of this test run alone, so that nothing else on the machine shares it.
std::string TestName(const std::string& part) {
  return "Veskaro-test-" + std::to_string(GetCurrentProcessId()) + "-" + part;
}

// How the copy that holds the guard goes away.
enum class TEnd { endReturn, endTerminateProcess, endTaskkill };

const char* EndText(TEnd end) {
  switch (end) {
    case TEnd::endReturn: return "Return";
    case TEnd::endTerminateProcess: return "TerminateProcess";
    case TEnd::endTaskkill: return "Taskkill";
  }
  return "?";
}
void PrintTo(TEnd end, std::ostream* out) { *out << EndText(end); }

class GuardEnds : public testing::TestWithParam<TEnd> {};

// While one copy holds the guard a second is turned away and ends with 0; however the holder
// ends, the next copy takes the guard at once, without waiting or retrying.
TEST_P(GuardEnds, SecondCopyIsTurnedAwayUntilTheHolderEnds) {
  const std::string name = TestName("ends-" + std::to_string(int(GetParam())));
  GuardCopy holder(name);
  ASSERT_EQ(holder.answer(), "held");
  {
    GuardCopy second(name);
    EXPECT_EQ(second.answer(), "already running");
    EXPECT_EQ(WaitForExit(second.process()), 0u);
  }
  switch (GetParam()) {
    case TEnd::endReturn: holder.EndInput(); break;
    case TEnd::endTerminateProcess: ASSERT_TRUE(TerminateProcess(holder.process(), 9)); break;
    case TEnd::endTaskkill:
      ASSERT_EQ(RunCommand(L"taskkill.exe /F /PID " + std::to_wstring(holder.id())), 0u);
      break;
  }
  const DWORD holderCode = WaitForExit(holder.process());
  ASSERT_NE(holderCode, DWORD(STILL_ACTIVE));
  if (GetParam() == TEnd::endReturn) {
    EXPECT_EQ(holderCode, 0u);
  }

  GuardCopy next(name);
  EXPECT_EQ(next.answer(), "held");
}

std::string EndName(const testing::TestParamInfo<TEnd>& info) { return EndText(info.param); }
INSTANTIATE_TEST_SUITE_P(InstanceGuardWindows, GuardEnds,
                         testing::Values(TEnd::endReturn, TEnd::endTerminateProcess,
                                         TEnd::endTaskkill),
                         EndName);

// The name carries no namespace prefix, so it lives in the session's own namespace: "Local\"
// with the same name is the same guard, and another name in that namespace is another guard.
TEST(InstanceGuardWindows, TheNameLivesInTheSessionNamespace) {
  const std::string name = TestName("namespace");
  GuardCopy holder(name);
  ASSERT_EQ(holder.answer(), "held");
  GuardCopy sameInLocal("Local\\" + name);
  EXPECT_EQ(sameInLocal.answer(), "already running");

  GuardCopy first("Local\\" + TestName("first"));
  GuardCopy second("Local\\" + TestName("second"));
  EXPECT_EQ(first.answer(), "held");
  EXPECT_EQ(second.answer(), "held");
}

// Another kind of object with the guard's name makes the guard fail to be created.
TEST(InstanceGuardWindows, AnEventOfTheSameNameMakesTheGuardFail) {
  const std::string name = TestName("event");
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, std::wstring(name.begin(), name.end()).c_str());
  ASSERT_NE(event, nullptr);
  GuardCopy copy(name);
  EXPECT_EQ(copy.answer(), "cannot create");
  EXPECT_EQ(WaitForExit(copy.process()), 0u);
  CloseHandle(event);
}

#ifdef TOVRAND_PROGRAM_NAME
// The program itself (beside this test), started while its guard is held, ends with code 0.
TEST(InstanceGuardWindows, TheProgramEndsWithZeroWhileTheGuardIsHeld) {
  GuardCopy holder("Veskaro");
  if (holder.answer() != "held") GTEST_SKIP() << "a copy of the program runs on this desktop";
  std::wstring program = OwnPath();
  program = program.substr(0, program.find_last_of(L'\\') + 1) + L"" TOVRAND_PROGRAM_NAME;
  EXPECT_EQ(RunCommand(L"\"" + program + L"\""), 0u);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--take") return TakeAndHold(argv[2]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
