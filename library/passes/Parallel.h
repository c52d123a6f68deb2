#pragma once
// Sharing work out among threads: pieces of work that each need only their own data (the lines of
// a text, the statements of a list), done in ranges, the first range on the calling thread.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace brisel {

// How many threads `count` pieces of work are worth when a thread should have at least
// `perThread` of them: one at the least, eight at the most, no more than the machine has.
inline unsigned ThreadsFor(std::size_t count, std::size_t perThread) {
  constexpr unsigned kMostThreads = 8;
  const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(
      std::clamp<std::size_t>(count / perThread, 1, std::min(machine, kMostThreads)));
}

// Calls work(first, last, k) for `threads` ranges of about the same length that cover [0, count)
// in order, range k on a thread of its own. Returns when all are done; an exception of any of
// them is thrown again here.
template <typename Work>
void ForEachRange(std::size_t count, unsigned threads, Work&& work) {
  threads = std::max(1u, threads);
  std::vector<std::exception_ptr> failures(threads);
  const auto run = [&](unsigned k) {
    try {
      work(count * k / threads, count * (k + 1) / threads, k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (unsigned k = 1; k < threads; ++k) workers.emplace_back(run, k);
    run(0);
  }  // joined here
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace brisel
