// Calls that arrive while a compile runs, from the windows of the probe server, and faults raised
// in those windows.
#include <new>
#include <stdexcept>

#include "ProbeServer.h"
#include "ServerHost.h"

namespace {

using namespace com_test;

class Reentry : public ServerHost {
 protected:
  Reentry() : ServerHost(BRISEL_PROBE_SERVER) {}

  void SetUp() override {
    ServerHost::SetUp();
    first_ = Create();
    second_ = Create();
    // Both objects are needed: one compiles while the other is called from within that compile.
    ASSERT_TRUE(first_ && second_);
    // The runtime holds the server loaded; this only finds it.
    void* handle = dlopen(BRISEL_PROBE_SERVER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    // The function pointer stays valid after dlclose because the handle was only an extra
    // reference; the two objects still keep the server in place.
    setProbe_ = reinterpret_cast<SetCompileProbeFunction>(dlsym(handle, kSetCompileProbe));
    dlclose(handle);
    ASSERT_NE(setProbe_, nullptr);
    // Code and file name are set through the first object alone, yet the tests read the same
    // values back from the second: the objects share them.
    ASSERT_HR(S_OK, PutCode(first_.Get(), SampleProgram()));
    ASSERT_HR(S_OK, PutFileName(first_.Get(), com::FromUtf8(Output("Hello.com"))));
  }

  void TearDown() override {
    // Comes first, while the server is still loaded; once the objects are released the function
    // may be gone. The pointer is null when SetUp stopped early.
    if (setProbe_) setProbe_(nullptr, nullptr);
    first_.Reset();
    second_.Reset();
    ServerHost::TearDown();
  }

  Ptr<_Ассемблер> first_;
  Ptr<_Ассемблер> second_;
  SetCompileProbeFunction setProbe_ = nullptr;
};

// What the probe saw and did during a compile.
struct Seen {
  // Plain pointers without references of their own; the fixture's objects outlive the compile that
  // uses them.
  _Ассемблер* first;
  _Ассемблер* second;
  std::u16string otherFile;
  std::vector<std::pair<ProbeStep, std::int32_t>> steps;
  std::vector<std::string> notRefused;
  std::vector<std::u16string> codeRead;
};

// Takes the late-bound way through IDispatch, so that the refusal is shown to hold there as well
// as for a direct call.
HRESULT InvokeCompile(_Ассемблер* object) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return object->Invoke(DISPID_Компилировать, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                        nullptr);
}

// Calls in at every step: each call that would start a compile or change a property is refused.
void CallBackIn(ProbeStep step, std::int32_t detail, void* context) {
  Seen& seen = *static_cast<Seen*>(context);
  seen.steps.emplace_back(step, detail);
  // The calls are made right here, in order, while the array is filled; the loop below only looks
  // at their results. All five run at each step, even if an earlier one was wrongly accepted.
  const struct {
    const char* call;
    HRESULT status;
  } calls[] = {
      {"Компилировать of the compiling object", seen.first->Компилировать()},
      {"Компилировать of another object", seen.second->Компилировать()},
      {"Компилировать by name", InvokeCompile(seen.second)},
      {"put_Код", PutCode(seen.second, u"nop")},
      {"put_FileName", PutFileName(seen.second, seen.otherFile)},
  };
  for (const auto& c : calls) {
    if (c.status != RPC_E_CALL_REJECTED) {
      seen.notRefused.push_back(std::string(c.call) + " at step " + std::to_string(step) + "." +
                                std::to_string(detail) + ": " + com::DescribeStatus(c.status));
    }
  }
  // Reading is not refused during a compile, and it must still give the code from before the
  // rejected put_Код.
  seen.codeRead.push_back(GetCode(seen.second));
}

TEST_F(Reentry, CallsDuringACompileAreRefusedAndChangeNothing) {
  Seen seen{first_.Get(), second_.Get(), com::FromUtf8(Output("Other.com")), {}, {}, {}};
  setProbe_(CallBackIn, &seen);
  EXPECT_HR(S_OK, first_->Компилировать());
  setProbe_(nullptr, nullptr);

  EXPECT_EQ(seen.notRefused, std::vector<std::string>{});
  // One compile ran, and it succeeded.
  const std::vector<std::pair<ProbeStep, std::int32_t>> steps = {
      {kMakeWindows, 0}, {kShowProgress, 0}, {kUpdate, 1}, {kUpdate, 2},    {kUpdate, 3},
      {kUpdate, 4},      {kShowInfo, 0},     {kUpdate, 5}, {kShowResult, 0}};
  // The result code is reported between passes 4 and 5. A nested compile that got through would
  // add steps of its own to this list.
  EXPECT_EQ(seen.steps, steps);
  // One reading for each of the nine steps, all with the unchanged program.
  EXPECT_EQ(seen.codeRead, std::vector<std::u16string>(steps.size(), SampleProgram()));
  EXPECT_EQ(ReadWhole(Output("Hello.com")), kSampleBytes);
  // This is the name that the refused put_FileName calls asked for.
  EXPECT_FALSE(registry_.Folder().Exists("Other.com"));
  EXPECT_EQ(GetCode(second_.Get()), SampleProgram());
  EXPECT_EQ(GetFileName(second_.Get()), com::FromUtf8(Output("Hello.com")));

  // Once the compile is over, the next one runs.
  ASSERT_HR(S_OK, PutFileName(second_.Get(), com::FromUtf8(Output("Other.com"))));
  EXPECT_HR(S_OK, second_->Компилировать());
  EXPECT_EQ(ReadWhole(Output("Other.com")), kSampleBytes);
}

struct Fault {
  ProbeStep at;
  bool outOfMemory;
};

// Throws at the one chosen step and lets the others pass, so each case has exactly one kind of
// fault at one place.
void Raise(ProbeStep step, std::int32_t, void* context) {
  const Fault& fault = *static_cast<const Fault*>(context);
  if (step != fault.at) return;
  if (fault.outOfMemory) throw std::bad_alloc();
  throw std::runtime_error("a window failed");
}

TEST_F(Reentry, AFaultInTheWindowsNeverReachesTheCaller) {
  // A fault while the windows are made comes before the compile: nothing is written, and the
  // caller gets E_OUTOFMEMORY for bad_alloc and E_FAIL for the other exception. Faults in the
  // later steps listed are swallowed, even bad_alloc in the result window, and the file is written
  // as usual.
  const struct {
    Fault fault;
    HRESULT status;
    bool written;
  } cases[] = {
      {{kMakeWindows, false}, E_FAIL, false}, {{kMakeWindows, true}, E_OUTOFMEMORY, false},
      {{kShowProgress, false}, S_OK, true},   {{kShowInfo, false}, S_OK, true},
      {{kShowResult, true}, S_OK, true},
  };
  for (const auto& c : cases) {
    // Removes the output of the previous case, so that the file's presence tells about this
    // compile alone. A file that is not there is no error.
    std::filesystem::remove(Output("Hello.com"));
    // The cast only fits the untyped context; Raise reads the fault as const.
    setProbe_(Raise, const_cast<Fault*>(&c.fault));
    EXPECT_HR(c.status, first_->Компилировать()) << c.fault.at;
    setProbe_(nullptr, nullptr);
    EXPECT_EQ(registry_.Folder().Exists("Hello.com"), c.written) << c.fault.at;
    if (c.written) {
      EXPECT_EQ(ReadWhole(Output("Hello.com")), kSampleBytes) << c.fault.at;
    }
  }
  // No fault left a compile marked as running.
  EXPECT_HR(S_OK, first_->Компилировать());
  // Changing a property is a second proof: it would be rejected if a compile still counted as
  // running.
  EXPECT_HR(S_OK, PutCode(second_.Get(), u"nop"));
}

}  // namespace
