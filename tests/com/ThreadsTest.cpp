// Calls from several threads at once, on one object and on objects of their own: every call gets
// its status, every value read is one that was written whole, and every compile writes a whole
// program. Run under ThreadSanitizer as well (scripts/test-sanitized).
#include <set>
#include <string>
#include <thread>

#include "ServerHost.h"

namespace {

using namespace com_test;

constexpr int kThreads = 8;
constexpr int kRounds = 150;

// Thread t's program is one byte, t + 1, and it writes it to out-t.com. The comments give each
// text a length of its own, well past what a string keeps without allocating.
std::u16string Program(int t) {
  return u"db " + com::FromUtf8(std::to_string(t + 1)) + u" ; " +
         std::u16string(static_cast<std::size_t>(20 + 40 * t), u'x') + u"\r\n";
}

class Threads : public ServerHost {
 protected:
  void SetUp() override {
    ServerHost::SetUp();
    // Held throughout, so that no thread's CoUninitialize lets the library go.
    shared_ = Create();
    ASSERT_TRUE(shared_);
    ASSERT_HR(S_OK, PutCode(shared_.Get(), Program(0)));
    ASSERT_HR(S_OK, PutFileName(shared_.Get(), OutputName(0)));
    for (int t = 0; t < kThreads; ++t) {
      codes_.insert(Program(t));
      files_.insert(OutputName(t));
    }
  }
  void TearDown() override {
    shared_.Reset();
    ServerHost::TearDown();
  }

  std::u16string OutputName(int t) const {
    return com::FromUtf8(Output("out-" + std::to_string(t) + ".com"));
  }

  // Every call the object has, through its slots and by name, round after round; what went wrong is
  // noted in `faults`, once each.
  void Exercise(_Ассемблер* object, int t, std::set<std::string>& faults) const {
    Ptr<IDispatch> dispatch;
    if (FAILED(object->QueryInterface(IID_IDispatch, dispatch.PutVoid()))) {
      faults.insert("no IDispatch");
      return;
    }
    const auto note = [&](const char* call, HRESULT status, bool mayBeRefused) {
      if (status == S_OK || (mayBeRefused && status == RPC_E_CALL_REJECTED)) return;
      faults.insert(std::string(call) + ": " + com::DescribeStatus(status));
    };
    const auto seen = [&](const char* what, const std::set<std::u16string>& written,
                          const std::u16string& value) {
      if (!written.count(value)) faults.insert(std::string(what) + " read back torn");
    };
    for (int round = 0; round < kRounds; ++round) {
      note("put_Код", PutCode(object, Program(t)), true);
      note("put_FileName", PutFileName(object, OutputName(t)), true);
      {
        Bstr value;
        note("get_Код", object->get_Код(value.Put()), false);
        seen("Код", codes_, value.Text());
      }
      {
        Bstr value;
        note("get_FileName", object->get_FileName(value.Put()), false);
        seen("FileName", files_, value.Text());
      }
      {
        Bstr text(Program(t));
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = text.Get();
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS put{&argument, &named, 1, 1};
        note("Invoke put Код",
             dispatch->Invoke(DISPID_Код, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                              nullptr),
             true);
      }
      {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        note("Invoke get Код",
             dispatch->Invoke(DISPID_Код, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                              nullptr, nullptr),
             false);
        if (result.vt == VT_BSTR)
          seen("Код by name", codes_, std::u16string(result.bstrVal, SysStringLen(result.bstrVal)));
        VariantClear(&result);
      }
      {
        std::u16string name = u"Код";
        LPOLESTR names[] = {name.data()};
        DISPID id = 0;
        note("GetIDsOfNames", dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), false);
        if (id != DISPID_Код) faults.insert("GetIDsOfNames gave another id");
      }
      if (round % 8 == t % 8) {
        if (round % 16 < 8) {
          note("Компилировать", object->Компилировать(), true);
        } else {
          DISPPARAMS none{nullptr, nullptr, 0, 0};
          note("Invoke Компилировать",
               dispatch->Invoke(DISPID_Компилировать, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr,
                                nullptr, nullptr),
               true);
        }
      }
    }
  }

  // Each output that a compile wrote holds one of the programs, whole.
  void ExpectWholeOutputs() const {
    int written = 0;
    for (int t = 0; t < kThreads; ++t) {
      const std::string name = "out-" + std::to_string(t) + ".com";
      if (!registry_.Folder().Exists(name)) continue;
      ++written;
      const std::string bytes = registry_.Folder().Read(name);
      ASSERT_EQ(bytes.size(), 1u) << name;
      EXPECT_GE(bytes[0], 1) << name;
      EXPECT_LE(bytes[0], kThreads) << name;
    }
    EXPECT_GT(written, 0);
  }

  // After the threads: the object works on as before.
  void ExpectUsableAfterwards() {
    ASSERT_HR(S_OK, PutCode(shared_.Get(), Program(2)));
    ASSERT_HR(S_OK, PutFileName(shared_.Get(), com::FromUtf8(Output("after.com"))));
    EXPECT_HR(S_OK, shared_->Компилировать());
    EXPECT_EQ(registry_.Folder().Read("after.com"), "\x03");
  }

  Ptr<_Ассемблер> shared_;
  std::set<std::u16string> codes_;
  std::set<std::u16string> files_;
};

TEST_F(Threads, EightThreadsOnOneObject) {
  std::vector<std::set<std::string>> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] { Exercise(shared_.Get(), t, faults[t]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], std::set<std::string>{}) << t;
  ExpectWholeOutputs();
  ExpectUsableAfterwards();
}

TEST_F(Threads, EightThreadsOnObjectsOfTheirOwn) {
  std::vector<std::set<std::string>> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      if (FAILED(CoInitialize(nullptr))) faults[t].insert("CoInitialize");
      {
        Ptr<_Ассемблер> own;
        const HRESULT created = CoCreateInstance(CLSID_Ассемблер, nullptr, CLSCTX_INPROC_SERVER,
                                                 IID__Ассемблер, own.PutVoid());
        if (created != S_OK) {
          faults[t].insert("CoCreateInstance: " + com::DescribeStatus(created));
        } else {
          Exercise(own.Get(), t, faults[t]);
        }
      }
      CoUninitialize();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], std::set<std::string>{}) << t;
  ExpectWholeOutputs();
  ExpectUsableAfterwards();
}

}  // namespace
