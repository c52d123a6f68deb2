// A whole compile of generated programs, through the driver as the library runs it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/ProgramGenerator.h"
#include "library/driver/CompileState.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/InstructionTable.h"
#include "platform/files/CodePage.h"

namespace {

void Compile(benchmark::State& state, const std::string& program) {
  brisel::BuildInstructionTable();
  const auto lines = static_cast<int>(state.range(0));
  auto& s = brisel::State();
  s.SourceText = platform::FromUtf8(program);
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
void BM_Compile(benchmark::State& state) {
  Compile(state, bench::GenerateProgram(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Compile)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Its time should grow as its lines do: every reference spans most of the program.
void BM_CompileTables(benchmark::State& state) {
  Compile(state, bench::GenerateTableProgram(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CompileTables)->Arg(1500)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace
