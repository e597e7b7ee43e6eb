/*
** pool.cpp -- the threads of a batch of runs.
**
** The runs are handed out in index order through one atomic counter, so
** each run is taken by exactly one thread; which thread, and when, never
** matters (batch.h).  A thread writes only the records of the runs it
** takes; the caller reads them after joining every thread, which orders
** those writes before its reads.  The stop flag is the only value written
** by one thread and read by others while they run: an atomic, read
** relaxed, since a stop only has to be seen soon, not in any order with
** other writes.  What else a run calls keeps no state between calls or
** keeps it per thread: the measurement, the look-up and the noise are
** pure functions of their arguments; the C library's sin, cos, atan and
** atan2 are reentrant and give the same bits on any thread; the matrix
** library's list of records, its scopes and its trap are thread_local.
*/
#include "wall_batch/batch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

/* How often the caller's thread asks its own poll while the runs go. */
const std::chrono::milliseconds kCallerPollInterval(5);

struct POOL {
  WALL_BATCH_RUN *runs;
  size_t count;
  std::atomic<size_t> next{0};   /* the index of the next run to take */
  std::atomic<int> stop{0};      /* non-zero: every run stops at its next poll */
  std::mutex mutex;              /* guards running */
  std::condition_variable ended; /* signalled by each thread as it ends */
  unsigned running = 0;          /* threads not yet ended */
};

int pool_stop_requested(void *pool) { return static_cast<POOL *>(pool)->stop.load(std::memory_order_relaxed); }

/* One run inside the library's trap. */
struct TRAPPED_RUN {
  WALL_BATCH_RUN *run;
  POOL *pool;
  int completed; /* WALL_LOOP_RUN's answer: 1 when every period ran */
};

void run_trapped(void *context) {
  TRAPPED_RUN *t = static_cast<TRAPPED_RUN *>(context);
  WALL_BATCH_RUN *r = t->run;
  r->State = r->Start;
  const WALL_LOOP_STOP_POLL poll = {pool_stop_requested, t->pool};
  t->completed = WALL_LOOP_RUN(&r->Log, r->Steps, &r->State, &r->Params, r->T, r->Map, &r->Sensors,
                               &r->Controller, &r->Noise, r->SettleTime, &r->Body, &r->Stats, &poll);
  if (t->completed != 0) WALL_LOOP_LOG_BLANK_UNSIMULATED(&r->Log, size_t(r->Stats.Steps));
}

void run_one(POOL *pool, WALL_BATCH_RUN *run) {
  TRAPPED_RUN t = {run, pool, 0};
  if (NUMBRA_CALL_TRAPPED(run_trapped, &t, &run->Failure) == 0)
    run->Status = WALL_BATCH_RUN_FAILED;
  else if (t.completed != 0)
    run->Status = WALL_BATCH_RUN_DONE;
  /* else stopped: it stays pending */
}

void worker(POOL *pool) {
  while (pool->stop.load(std::memory_order_relaxed) == 0) {
    const size_t i = pool->next.fetch_add(1, std::memory_order_relaxed);
    if (i >= pool->count) break;
    if (pool->runs[i].Status == WALL_BATCH_RUN_PENDING) run_one(pool, &pool->runs[i]);
  }
  std::lock_guard<std::mutex> lock(pool->mutex);
  --pool->running;
  pool->ended.notify_one();
}

size_t pending_runs(const WALL_BATCH_RUN *runs, size_t count) {
  size_t pending = 0;
  for (size_t i = 0; i < count; ++i)
    if (runs[i].Status == WALL_BATCH_RUN_PENDING) ++pending;
  return pending;
}

/* Starts up to wanted threads; the standard library reports a thread it
** cannot start by an exception, which ends the starting here. */
void start_threads(std::vector<std::thread> *threads, POOL *pool, size_t wanted) {
  try {
    threads->reserve(wanted);
    for (size_t k = 0; k < wanted; ++k) {
      {
        std::lock_guard<std::mutex> lock(pool->mutex);
        ++pool->running;
      }
      threads->emplace_back(worker, pool);
    }
  } catch (const std::exception &) {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->running = unsigned(threads->size());
  }
}

} // namespace

int WALL_BATCH_RUN_ALL(WALL_BATCH_RUN *runs, size_t count, unsigned threads, WALL_BATCH_STOP stop, void *context) {
  const size_t pending = pending_runs(runs, count);
  if (pending == 0) return 1;
  POOL pool;
  pool.runs = runs;
  pool.count = count;
  std::vector<std::thread> workers;
  start_threads(&workers, &pool, threads < pending ? size_t(threads < 1 ? 1 : threads) : pending);
  if (workers.empty()) return -1;

  bool stopping = false;
  std::unique_lock<std::mutex> lock(pool.mutex);
  while (pool.running > 0 && !stopping) {
    pool.ended.wait_for(lock, kCallerPollInterval);
    lock.unlock();
    if (stop(context) != 0) {
      stopping = true;
      pool.stop.store(1, std::memory_order_relaxed);
    }
    lock.lock();
  }
  /* Once stopping there is nothing left to ask: each thread ends at its
  ** run's next poll and signals it, so the wait needs no timer. */
  pool.ended.wait(lock, [&pool] { return pool.running == 0; });
  lock.unlock();
  for (std::thread &t : workers) t.join();
  return stopping ? 0 : 1;
}
