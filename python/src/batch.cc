// The batch is a queue of converted families and a vector of verdicts, one per family in
// order, shared by the calling thread and the workers under one mutex; it lives as long as
// its last user, so abandoned workers never read freed memory.
#include "batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "convert.h"
#include "family.h"
#include "worker.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

// Families travel in chunks, so that a lock, a wake-up and an allocation are shared by many
// small ones: a chunk closes at CHUNK_JOBS families or CHUNK_BYTES of them. The first chunks
// are smaller (1, 2, 4, ... families), so that a short batch or a slow iterable keeps the
// workers busy.
constexpr size_t CHUNK_JOBS = 64;
constexpr size_t CHUNK_BYTES = size_t{32} << 10;

// One family of a chunk: a text, or a cutoff and classes, as a stretch of the chunk's own.
struct Job {
  bool is_text = false;
  u128 cutoff = 0;
  size_t begin = 0;
  size_t size = 0;
};

// Converted families, owned: the texts one after another in `texts`, the classes in
// `classes`.
struct Chunk {
  size_t first = 0;  // the number of the first family, from 0
  std::vector<Job> jobs;
  std::string texts;
  std::vector<ResidueClass> classes;
  size_t bytes() const { return texts.size() + classes.size() * sizeof(ResidueClass); }
};

// The chunks that wait for a worker are bounded in number and in bytes, so that a long
// iterable is never held whole.
constexpr size_t MAX_QUEUED_CHUNKS = 64;
constexpr size_t MAX_QUEUED_BYTES = size_t{64} << 20;
constexpr size_t SIGNAL_CHECK_JOBS = 256;

struct Batch {
  Batch(const CheckOptions& check, const BatchChecks& how) : options(check), checks(how) {}

  const CheckOptions options;
  const BatchChecks checks;
  std::mutex mutex;
  std::condition_variable has_work;  // a chunk was queued, or the batch closed or stopped
  std::condition_variable has_news;  // verdicts came, a chunk was taken, or a worker failed
  std::deque<Chunk> queue;
  size_t queued_bytes = 0;        // the bytes() of the chunks queued
  std::vector<Verdict> verdicts;  // one per family queued, in order
  size_t finished = 0;
  bool closed = false;  // no chunk will be added
  // No family will be checked: read by the workers between families, without the lock.
  std::atomic<bool> stopped{false};
  std::exception_ptr error;
  size_t workers = 0;  // started and not yet ended
  size_t busy = 0;     // checking a chunk
  size_t idle = 0;     // waiting for a chunk
  // The caller waits for has_news: the workers wake it only then, which spares a system
  // call per chunk.
  bool caller_waiting = false;
};

// Waits for `ready()` as wait_interruptibly does, with the caller marked as waiting.
template <typename Ready>
void wait_for_news(Batch& batch, Ready ready) {
  struct Waiting {
    Batch& batch;
    explicit Waiting(Batch& b) : batch(b) {
      const std::lock_guard<std::mutex> lock(batch.mutex);
      batch.caller_waiting = true;
    }
    ~Waiting() {
      const std::lock_guard<std::mutex> lock(batch.mutex);
      batch.caller_waiting = false;
    }
  };
  const Waiting waiting(batch);
  wait_interruptibly(batch.mutex, batch.has_news, ready);
}

// Checks the families of `chunk` until the batch stops.
std::vector<Verdict> check_chunk(const Chunk& chunk, const Batch& batch) {
  std::vector<Verdict> verdicts;
  verdicts.reserve(chunk.jobs.size());
  for (const Job& job : chunk.jobs) {
    if (batch.stopped.load(std::memory_order_relaxed)) break;
    verdicts.push_back(
        job.is_text ? batch.checks.text(std::string_view(chunk.texts).substr(job.begin, job.size),
                                        batch.options)
                    : batch.checks.classes(job.cutoff,
                                           std::span(chunk.classes).subspan(job.begin, job.size),
                                           batch.options));
  }
  return verdicts;
}

void work(const std::shared_ptr<Batch>& batch) {
  std::unique_lock<std::mutex> lock(batch->mutex);
  for (;;) {
    ++batch->idle;
    batch->has_work.wait(
        lock, [&] { return batch->stopped.load() || batch->closed || !batch->queue.empty(); });
    --batch->idle;
    if (batch->stopped.load() || batch->queue.empty()) break;
    Chunk chunk = std::move(batch->queue.front());
    batch->queue.pop_front();
    batch->queued_bytes -= chunk.bytes();
    ++batch->busy;
    if (batch->caller_waiting) batch->has_news.notify_all();  // room in the queue
    lock.unlock();
    std::vector<Verdict> verdicts;
    std::exception_ptr error;
    try {
      verdicts = check_chunk(chunk, *batch);
    } catch (...) {
      error = std::current_exception();
    }
    const size_t first = chunk.first;
    chunk = Chunk{};  // its memory goes before the lock is taken again
    lock.lock();
    --batch->busy;
    if (error) {
      if (!batch->error) batch->error = error;
      batch->stopped.store(true);
      batch->has_work.notify_all();
    }
    for (size_t i = 0; i < verdicts.size(); ++i) {
      batch->verdicts[first + i] = std::move(verdicts[i]);
    }
    batch->finished += verdicts.size();
    if (batch->caller_waiting) batch->has_news.notify_all();
  }
  --batch->workers;
}

// Converts the family numbered `number` (from 1), a candidate text or a (cutoff, classes)
// pair, into `chunk`. Errors name the family; an exception of the caller's own objects
// passes unchanged.
void add_family(const py::object& family, size_t number, Chunk* chunk) {
  Job job;
  try {
    if (CandidateText::accepts(family)) {
      const CandidateText text(family);
      job.is_text = true;
      job.begin = chunk->texts.size();
      job.size = text.bytes().size();
      chunk->texts.append(text.bytes());
      chunk->jobs.push_back(job);
      return;
    }
    if (PySequence_Check(family.ptr()) == 0 || PySequence_Size(family.ptr()) != 2) {
      PyErr_Clear();
      throw py::type_error("must be a candidate text or a (cutoff, classes) pair, not " +
                           std::string(Py_TYPE(family.ptr())->tp_name));
    }
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(family);
    job.cutoff = to_u128(py::object(pair[0]).ptr(), "cutoff");
    job.begin = chunk->classes.size();
    append_family(pair[1], &chunk->classes);
    job.size = chunk->classes.size() - job.begin;
    chunk->jobs.push_back(job);
  } catch (py::type_error& e) {
    throw py::type_error("family " + std::to_string(number) + ": " + e.what());
  } catch (py::value_error& e) {
    throw py::value_error("family " + std::to_string(number) + ": " + e.what());
  } catch (OverflowError& e) {
    throw OverflowError("family " + std::to_string(number) + ": " + e.what());
  }
}

// Stops the workers when the caller leaves, whether by return or by exception.
struct StopOnExit {
  Batch& batch;
  ~StopOnExit() {
    const std::lock_guard<std::mutex> lock(batch.mutex);
    batch.stopped.store(true);
    batch.has_work.notify_all();
  }
};

// Queues `chunk`, first waiting for room, and starts a worker when the chunk would
// otherwise wait and fewer than `threads` run.
void queue_chunk(const std::shared_ptr<Batch>& batch, Chunk chunk, size_t threads) {
  const auto full = [&] {
    return batch->queue.size() >= MAX_QUEUED_CHUNKS || batch->queued_bytes >= MAX_QUEUED_BYTES;
  };
  // A full queue is refilled once it is half empty, not at each chunk taken.
  const auto half_empty = [&] {
    return batch->error || (batch->queue.size() <= MAX_QUEUED_CHUNKS / 2 &&
                            batch->queued_bytes <= MAX_QUEUED_BYTES / 2);
  };
  bool start = false;
  {
    std::unique_lock<std::mutex> lock(batch->mutex);
    if (full()) {
      lock.unlock();
      wait_for_news(*batch, half_empty);
      lock.lock();
    }
    if (batch->error) std::rethrow_exception(batch->error);
    chunk.first = batch->verdicts.size();
    batch->verdicts.resize(batch->verdicts.size() + chunk.jobs.size());
    batch->queued_bytes += chunk.bytes();
    batch->queue.push_back(std::move(chunk));
    // A worker is started when no idle one is there to take the chunk.
    start = batch->workers < threads && batch->queue.size() > batch->workers - batch->busy;
    if (start) ++batch->workers;
    if (batch->idle > 0) batch->has_work.notify_one();
  }
  if (!start) return;
  try {
    start_worker([batch] { work(batch); });
  } catch (const std::system_error&) {
    const std::lock_guard<std::mutex> lock(batch->mutex);
    --batch->workers;
    // With one worker running, the batch goes on with what it has.
    if (batch->workers == 0) throw;
  }
}

}  // namespace

py::list check_many(py::handle families, const CheckOptions& options, size_t threads,
                    const BatchChecks& checks) {
  if (CandidateText::accepts(families)) {
    throw py::type_error(std::string("families must be an iterable of candidates, not ") +
                         Py_TYPE(families.ptr())->tp_name +
                         " (check_text takes one candidate text)");
  }
  const py::iterator it = py::iter(families);
  const auto batch = std::make_shared<Batch>(options, checks);
  const StopOnExit stop{*batch};
  size_t number = 0;
  Chunk chunk;
  size_t chunk_jobs = 1;
  for (;;) {
    PyObject* next = PyIter_Next(it.ptr());
    if (next == nullptr) {
      if (PyErr_Occurred() != nullptr) throw py::error_already_set();
      break;
    }
    const py::object family = py::reinterpret_steal<py::object>(next);
    add_family(family, ++number, &chunk);
    if (chunk.jobs.size() >= chunk_jobs || chunk.bytes() >= CHUNK_BYTES) {
      queue_chunk(batch, std::move(chunk), threads);
      chunk = Chunk{};
      chunk_jobs = std::min(2 * chunk_jobs, CHUNK_JOBS);
    }
    // A long list is read without running Python code, which would answer signals and let
    // other threads run: both are done here every so often.
    if (number % SIGNAL_CHECK_JOBS == 0) {
      { const py::gil_scoped_release others_run; }
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  }
  if (!chunk.jobs.empty()) queue_chunk(batch, std::move(chunk), threads);
  {
    const std::lock_guard<std::mutex> lock(batch->mutex);
    batch->closed = true;
    batch->has_work.notify_all();
  }
  const size_t total = number;
  wait_for_news(*batch, [&] { return batch->error || batch->finished == total; });
  if (batch->error) std::rethrow_exception(batch->error);
  // Every worker is done with the verdicts: they are read without the lock.
  py::list verdicts(total);
  for (size_t i = 0; i < total; ++i) {
    Verdict& verdict = batch->verdicts[i];
    if (verdict.kind == Verdict::Kind::internal) {
      PyErr_SetString(PyExc_MemoryError, verdict.reason.c_str());
      throw py::error_already_set();
    }
    verdicts[i] = py::cast(std::move(verdict));
  }
  return verdicts;
}

}  // namespace amberlode::python
