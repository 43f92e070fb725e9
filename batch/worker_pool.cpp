/*
 * Spreads items over threads that share a `Pool` on the caller's stack: workers draw indexes from
 * an atomic counter, while the caller ticks, waits for the count of running threads to reach zero
 * and joins them. The pool and `work` are held by reference, so no thread may outlive the call. If
 * a thread cannot be started, those already running do the work, or the caller does when there are
 * none.
 */
#include "batch/worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Pool {
  std::atomic<std::size_t> next{0};
  std::size_t count = 0;
  std::mutex lock;
  std::condition_variable finished;
  unsigned running = 0;
};

void Work(Pool& pool, unsigned worker, const std::function<void(unsigned, std::size_t)>& work) {
  // Each worker stops at its first index past the end, so `next` finishes above `count`.
  for (std::size_t item = pool.next.fetch_add(1); item < pool.count;
       item = pool.next.fetch_add(1)) {
    work(worker, item);
  }
}

}  // namespace

void RunWorkers(std::size_t count, unsigned jobs,
                const std::function<void(unsigned worker, std::size_t item)>& work,
                const std::function<void()>& tick, std::chrono::milliseconds tickEvery) {
  Pool pool;
  pool.count = count;
  const std::size_t threads = jobs < count ? jobs : count;
  std::vector<std::thread> workers;
  try {
    workers.reserve(threads);
  } catch (const std::bad_alloc&) {
    Work(pool, 0, work);
    return;
  }
  for (unsigned worker = 0; worker < threads; ++worker) {
    {
      const std::lock_guard<std::mutex> hold(pool.lock);
      // Counted before the thread starts, since a quick one may finish and subtract itself at
      // once.
      ++pool.running;
    }
    try {
      workers.emplace_back([&pool, &work, worker] {
        Work(pool, worker, work);
        const std::lock_guard<std::mutex> hold(pool.lock);
        --pool.running;
        pool.finished.notify_all();
      });
    } catch (const std::exception&) {
      // No thread to be had (std::system_error) or no memory for one (std::bad_alloc): the
      // threads started so far do all the work.
      const std::lock_guard<std::mutex> hold(pool.lock);
      --pool.running;
      break;
    }
  }
  if (workers.empty()) {
    Work(pool, 0, work);
    return;
  }
  {
    std::unique_lock<std::mutex> hold(pool.lock);
    while (pool.running != 0) {
      if (tick) {
        // Unlocked so that a slow tick does not hold up workers that are finishing.
        hold.unlock();
        tick();
        hold.lock();
      }
      // The predicate also catches a last worker that finished during `tick`, whose notification
      // came before this wait.
      pool.finished.wait_for(hold, tickEvery, [&pool] { return pool.running == 0; });
    }
  }
  for (std::thread& thread : workers) {
    thread.join();
  }
}
