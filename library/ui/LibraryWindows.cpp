// The compile driver's windows in the library: frmWait and frmResult, each loaded on its first use
// and unloaded when it closes, or a silent stand-in when no display can be had.
#include "library/server/LibraryWindows.h"

#include "library/ui/frmResult.h"
#include "library/ui/frmWait.h"
#include "platform/ui/Application.h"

namespace brisel {
namespace {

class LibraryWindows final : public CompileWindows {
 public:
  void ShowProgress() override { Wait().show(); }

  void Update(int pass) override {
    Wait().Update(pass);
    if (pass == 5) wait_.reset();
  }

  void ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string& file,
                std::int32_t& errMsg) override {
    Result().ShowInfo(bytes, line, file, errMsg);
  }

  void ShowResult() override {
    Result().exec();
    result_.reset();
  }

 private:
  frmWait& Wait() {
    if (!wait_) wait_ = std::make_unique<frmWait>();
    return *wait_;
  }
  frmResult& Result() {
    if (!result_) result_ = std::make_unique<frmResult>();
    return *result_;
  }

  std::unique_ptr<frmWait> wait_;
  std::unique_ptr<frmResult> result_;
};

}  // namespace

std::unique_ptr<CompileWindows> MakeLibraryWindows() {
  if (!platform::ui::EnsureApplication()) return std::make_unique<NoWindows>();
  return std::make_unique<LibraryWindows>();
}

}  // namespace brisel
