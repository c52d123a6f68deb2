#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/FileSystem.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

// The writer gathers small pieces; what reaches the file must be every piece in order, whether the
// pieces are small, zeros, or larger than what it gathers at once.
TEST(BinaryFileWriter, WritesEveryPieceInOrder) {
  testing_support::TempFolder folder;
  std::string expected;
  {
    BinaryFileWriter out(u"out.bin");
    const std::vector<std::uint8_t> small = {0x90, 0xCD, 0x21};
    std::vector<std::uint8_t> large(200 * 1024);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
    for (int round = 0; round < 30000; ++round) {
      out.Write(small);
      expected.append("\x90\xCD\x21");
    }
    out.WriteZeros(1000);
    expected.append(1000, '\0');
    out.Write(large);
    expected.append(large.begin(), large.end());
    out.Write(small);
    expected.append("\x90\xCD\x21");
    out.Close();
  }
  EXPECT_EQ(folder.Read("out.bin"), expected);
}

}  // namespace
}  // namespace platform
