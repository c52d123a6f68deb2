#pragma once
// What the compile driver needs of its windows. The library binds it to the progress and result
// windows; the command line binds it to the terminal.
#include <cstdint>
#include <string>

namespace brisel {

class CompileWindows {
 public:
  virtual ~CompileWindows() = default;
  // Shows the progress window without waiting for it.
  virtual void ShowProgress() = 0;
  // Pass 1..4 starting; 5 clears the status and closes the progress window.
  virtual void Update(int pass) = 0;
  // Fills the result window (loading it first). Nothing is changed through the references.
  virtual void ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string& file,
                        std::int32_t& errMsg) = 0;
  // Shows the result window modally and returns when the user has closed it.
  virtual void ShowResult() = 0;
};

// A stand-in that shows nothing and returns at once.
class NoWindows : public CompileWindows {
 public:
  void ShowProgress() override {}
  void Update(int) override {}
  void ShowInfo(std::int16_t&, std::int16_t&, std::u16string&, std::int32_t&) override {}
  void ShowResult() override {}
};

}  // namespace brisel
