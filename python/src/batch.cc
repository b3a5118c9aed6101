// The batch is a queue of converted families and a vector of verdicts, one per family in
// order, shared by the calling thread and the workers under one mutex; it lives as long as
// its last user, so abandoned workers never read freed memory.
#include "batch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "convert.h"
#include "family.h"
#include "worker.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

// One family, owned: the bytes of a text, or a cutoff and classes.
struct Job {
  size_t index = 0;
  bool is_text = false;
  std::string text;
  u128 cutoff = 0;
  std::vector<ResidueClass> classes;
  // A rough measure of its memory, for the bound on what waits in the queue.
  size_t weight() const { return is_text ? text.size() : classes.size() * sizeof(ResidueClass); }
};

// The converted families that wait for a worker are bounded in number and in bytes, so
// that a long iterable is never held whole.
constexpr size_t MAX_QUEUED_JOBS = 4096;
constexpr size_t MAX_QUEUED_BYTES = size_t{64} << 20;
constexpr size_t SIGNAL_CHECK_JOBS = 256;

struct Batch {
  explicit Batch(const CheckOptions& check) : options(check) {}

  const CheckOptions options;
  std::mutex mutex;
  std::condition_variable has_work;  // a job was queued, or the batch closed or stopped
  std::condition_variable has_news;  // a verdict came, or a worker failed
  std::deque<Job> queue;
  size_t queued_bytes = 0;
  std::vector<Verdict> verdicts;
  size_t finished = 0;
  bool closed = false;   // no job will be added
  bool stopped = false;  // no job will be taken
  std::exception_ptr error;
  size_t workers = 0;  // started and not yet ended
  size_t busy = 0;     // checking a family
};

Verdict check_job(const Job& job, const CheckOptions& options) {
  return job.is_text ? check_text(job.text, options)
                     : check_classes(job.cutoff, job.classes, options);
}

void work(const std::shared_ptr<Batch>& batch) {
  std::unique_lock<std::mutex> lock(batch->mutex);
  for (;;) {
    batch->has_work.wait(lock,
                         [&] { return batch->stopped || batch->closed || !batch->queue.empty(); });
    if (batch->stopped || batch->queue.empty()) return;
    Job job = std::move(batch->queue.front());
    batch->queue.pop_front();
    batch->queued_bytes -= job.weight();
    ++batch->busy;
    batch->has_news.notify_all();  // room in the queue
    lock.unlock();
    std::optional<Verdict> verdict;
    std::exception_ptr error;
    try {
      verdict.emplace(check_job(job, batch->options));
    } catch (...) {
      error = std::current_exception();
    }
    const size_t index = job.index;
    job = Job{};  // its memory goes before the lock is taken again
    lock.lock();
    --batch->busy;
    if (error) {
      if (!batch->error) batch->error = error;
      batch->stopped = true;
      batch->has_work.notify_all();
    } else {
      batch->verdicts[index] = std::move(*verdict);
      ++batch->finished;
    }
    batch->has_news.notify_all();
  }
}

// Converts the family numbered `number` (from 1): a candidate text or a (cutoff, classes)
// pair. Errors name the family; an exception of the caller's own objects passes unchanged.
Job make_job(const py::object& family, size_t number) {
  const std::string where = "family " + std::to_string(number);
  Job job;
  try {
    if (CandidateText::accepts(family)) {
      const CandidateText text(family);
      job.is_text = true;
      job.text.assign(text.bytes());
      return job;
    }
    if (PySequence_Check(family.ptr()) == 0 || PySequence_Size(family.ptr()) != 2) {
      PyErr_Clear();
      throw py::type_error("must be a candidate text or a (cutoff, classes) pair, not " +
                           std::string(Py_TYPE(family.ptr())->tp_name));
    }
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(family);
    job.cutoff = to_u128(py::object(pair[0]).ptr(), "cutoff");
    append_family(pair[1], &job.classes);
  } catch (py::type_error& e) {
    throw py::type_error(where + ": " + e.what());
  } catch (py::value_error& e) {
    throw py::value_error(where + ": " + e.what());
  }
  return job;
}

// Stops the workers when the caller leaves, whether by return or by exception.
struct StopOnExit {
  Batch& batch;
  ~StopOnExit() {
    const std::lock_guard<std::mutex> lock(batch.mutex);
    batch.stopped = true;
    batch.has_work.notify_all();
  }
};

// Queues `job`, first waiting for room, and starts a worker when the job would otherwise
// wait and fewer than `threads` run.
void queue_job(const std::shared_ptr<Batch>& batch, Job job, size_t threads) {
  const auto room = [&] {
    return batch->error ||
           (batch->queue.size() < MAX_QUEUED_JOBS && batch->queued_bytes < MAX_QUEUED_BYTES);
  };
  bool start = false;
  {
    std::unique_lock<std::mutex> lock(batch->mutex);
    if (!room()) {
      lock.unlock();
      wait_interruptibly(batch->mutex, batch->has_news, room);
      lock.lock();
    }
    if (batch->error) std::rethrow_exception(batch->error);
    job.index = batch->verdicts.size();
    batch->verdicts.emplace_back();
    batch->queued_bytes += job.weight();
    batch->queue.push_back(std::move(job));
    // A worker is started when the job would wait: no idle worker is there to take it.
    start = batch->workers < threads && batch->queue.size() > batch->workers - batch->busy;
    if (start) ++batch->workers;
    batch->has_work.notify_one();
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

py::list check_many(py::handle families, const CheckOptions& options, size_t threads) {
  if (CandidateText::accepts(families)) {
    throw py::type_error(std::string("families must be an iterable of candidates, not ") +
                         Py_TYPE(families.ptr())->tp_name +
                         " (check_text takes one candidate text)");
  }
  const py::iterator it = py::iter(families);
  const auto batch = std::make_shared<Batch>(options);
  const StopOnExit stop{*batch};
  size_t number = 0;
  for (;;) {
    PyObject* next = PyIter_Next(it.ptr());
    if (next == nullptr) {
      if (PyErr_Occurred() != nullptr) throw py::error_already_set();
      break;
    }
    const py::object family = py::reinterpret_steal<py::object>(next);
    queue_job(batch, make_job(family, ++number), threads);
    // A long list is read without running Python code, which would answer signals.
    if (number % SIGNAL_CHECK_JOBS == 0 && PyErr_CheckSignals() != 0) {
      throw py::error_already_set();
    }
  }
  {
    const std::lock_guard<std::mutex> lock(batch->mutex);
    batch->closed = true;
    batch->has_work.notify_all();
  }
  const size_t total = number;
  wait_interruptibly(batch->mutex, batch->has_news,
                     [&] { return batch->error || batch->finished == total; });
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
