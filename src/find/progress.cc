// The progress table of amberlode-search (progress.h).
#include "find/progress.h"

#include <cstdio>
#include <string>

#include "process/output.h"

namespace amberlode::find {

namespace {

// Writes a running table of search progress and one closing line to standard error, or nothing at
// all when the show flag is off. Several workers may report at once, so the time of the last row
// and the header flag are read and changed under one mutex. The closing line takes no lock, since
// it reads only members set at construction.
constexpr std::string_view COMMAND = "amberlode-search";

// Text already as wide as the column comes back whole, so a long number widens the row instead of
// losing digits; the test also keeps the unsigned subtraction from wrapping.
std::string right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

// With last_ equal to start_, the first row waits a full second, and a shorter search prints no
// table.
ProgressLines::ProgressLines(bool show)
    : show_(show), start_(std::chrono::steady_clock::now()), last_(start_) {}

void ProgressLines::progress(const local::Progress& p) {
  if (!show_) return;
  const auto now = std::chrono::steady_clock::now();
  const std::lock_guard<std::mutex> lock(mutex_);
  // The clock was read before the lock, so a worker that had to wait may hold a time earlier than
  // last_; the difference is then negative and its row is dropped.
  if (now - last_ < std::chrono::seconds(1)) return;
  last_ = now;
  std::string text;
  if (!header_written_) {
    text = "    time  worker       steps  restarts   uncovered        best\n";
    header_written_ = true;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f",
                std::chrono::duration<double>(now - start_).count());
  text += right(seconds, 8) + right(std::to_string(p.worker), 8) +
          right(std::to_string(p.steps), 12) + right(std::to_string(p.restarts), 10) +
          right(to_decimal(p.uncovered), 12) + right(to_decimal(p.best), 12) + "\n";
  write_to(COMMAND, 2, text);
}

void ProgressLines::finish(const local::PortfolioResult& r) {
  if (!show_) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
  write_to(COMMAND, 2,
           "answer of worker " + std::to_string(r.worker) + " (" + r.method + ", seed " +
               std::to_string(r.seed) + ") after " + seconds + " s: " + std::to_string(r.steps) +
               " steps, " + std::to_string(r.restarts) + " restarts, " + std::to_string(r.repairs) +
               " repairs, " + std::to_string(r.nodes) + " nodes\n");
}

}  // namespace amberlode::find
