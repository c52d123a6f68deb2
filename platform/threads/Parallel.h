#pragma once
// Sharing work out among threads: parts of a job that each need only their own data (the parts of
// a text, say), one thread a part, the first part on the calling thread.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace platform {

// How many threads `count` pieces of work are worth when a thread should have at least
// `perThread` of them: one at the least, eight at the most, no more than the machine has.
inline unsigned ThreadsFor(std::size_t count, std::size_t perThread) {
  constexpr unsigned kMostThreads = 8;
  const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(
      std::clamp<std::size_t>(count / perThread, 1, std::min(machine, kMostThreads)));
}

// Runs work(0) .. work(count - 1), each on a thread of its own but the first, and returns when
// all are done; an exception of any of them is thrown again here.
template <typename Work>
void ForEachPart(std::size_t count, Work&& work) {
  std::vector<std::exception_ptr> failures(count);
  const auto run = [&](std::size_t k) {
    try {
      work(k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;
    for (std::size_t k = 1; k < count; ++k) threads.emplace_back(run, k);
    if (count > 0) run(0);
  }  // joined here
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace platform
