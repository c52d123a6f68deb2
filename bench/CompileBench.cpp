// A whole compile of generated programs, through the driver as the library runs it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/ProgramGenerator.h"
#include "library/driver/CompileState.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/InstructionTable.h"
#include "platform/files/CodePage.h"

namespace {

void BM_Compile(benchmark::State& state) {
  brisel::BuildInstructionTable();
  const auto lines = static_cast<int>(state.range(0));
  auto& s = brisel::State();
  s.SourceText = platform::FromUtf8(bench::GenerateProgram(lines));
  s.OutputPath =
      platform::FromUtf8((std::filesystem::temp_directory_path() / "brisel-bench.com").string());
  brisel::NoWindows windows;
  for (auto _ : state) {
    // As the library compiles its text: made the source's bytes first.
    if (brisel::RunCompile(windows, brisel::SourceFrom::Text) != 0 || s.BytesWritten == 0)
      state.SkipWithError("compile failed");
  }
  state.counters["bytes"] = s.BytesWritten;
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_Compile)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
