// The windows module: the compile driver's windows, frmWait and frmResult, each loaded on its first
// use and unloaded when it closes.
#include "library/server/WindowsModule.h"

#include "library/ui/frmResult.h"
#include "library/ui/frmWait.h"
#include "platform/ui/Application.h"

namespace brisel {
namespace {

// Holds at most one window of each kind. It keeps only a reference to the output, which must
// outlive this object.
class LibraryWindows final : public CompileWindows {
 public:
  explicit LibraryWindows(CompileOutput& output) : output_(output) {}

  void ShowProgress() override { Wait().show(); }

  void Update(int pass) override {
    Wait().Update(pass);
    // A later call would load a new window, so pass 5 has to be the last of a compile.
    if (pass == 5) wait_.reset();
  }

  void ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string& file,
                std::int32_t& errMsg) override {
    Result().ShowInfo(bytes, line, file, errMsg);
  }

  void ShowResult() override {
    // exec blocks until the dialog is closed; the reset then drops its texts, so the next compile
    // starts with empty labels.
    Result().exec();
    result_.reset();
  }

 private:
  frmWait& Wait() {
    if (!wait_) wait_ = std::make_unique<frmWait>();
    return *wait_;
  }
  frmResult& Result() {
    if (!result_) result_ = std::make_unique<frmResult>(output_);
    return *result_;
  }

  CompileOutput& output_;
  std::unique_ptr<frmWait> wait_;
  std::unique_ptr<frmResult> result_;
};

}  // namespace

std::unique_ptr<CompileWindows> MakeWindows(CompileOutput& output) {
  if (!platform::ui::EnsureApplication()) return nullptr;
  return std::make_unique<LibraryWindows>(output);
}

}  // namespace brisel

// C linkage gives the function a name that can be looked up without C++ mangling. The caller takes
// ownership of the returned object. An exception ends as null, just like the case where no
// application can be had.
extern "C" __attribute__((visibility("default"))) brisel::CompileWindows* BriselMakeWindows(
    brisel::CompileOutput& output) noexcept {
  try {
    return brisel::MakeWindows(output).release();
  } catch (...) {
    return nullptr;
  }
}
