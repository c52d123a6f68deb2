// The windows of the probe server.
#include "ProbeServer.h"
#include "library/server/LibraryWindows.h"

namespace {

// Set as a pair and read without a lock, so a test changes them between compiles, not during one.
CompileProbe probe = nullptr;
void* probeContext = nullptr;

void Report(ProbeStep step, std::int32_t detail = 0) {
  if (probe) probe(step, detail, probeContext);
}

class ProbeWindows final : public brisel::CompileWindows {
 public:
  void ShowProgress() override { Report(kShowProgress); }
  void Update(int pass) override { Report(kUpdate, pass); }
  // Reports the result code and leaves all four referenced values as they came in.
  void ShowInfo(std::int16_t&, std::int16_t&, std::u16string&, std::int32_t& errMsg) override {
    Report(kShowInfo, errMsg);
  }
  void ShowResult() override { Report(kShowResult); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void BriselSetCompileProbe(CompileProbe p,
                                                                             void* context) {
  probe = p;
  probeContext = context;
}

namespace brisel {

// Reports before the windows are made, so a probe that throws here leaves no window behind.
std::unique_ptr<CompileWindows> MakeLibraryWindows() {
  Report(kMakeWindows);
  return std::make_unique<ProbeWindows>();
}

}  // namespace brisel
