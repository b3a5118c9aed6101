// The progress of amberlode-search on standard error: a fixed-column table, one line a
// second at most from whichever worker reports, and the statistics of the answer at the
// end. Nothing is written unless asked for (or standard error is a terminal); standard
// output holds only the answer.
#pragma once

#include <chrono>
#include <mutex>

#include "search/local/observer.h"
#include "search/local/portfolio.h"

namespace amberlode::find {

class ProgressLines : public local::Observer {
 public:
  explicit ProgressLines(bool show);
  void progress(const local::Progress& p) override;
  // The statistics of the answer, after the search.
  void finish(const local::PortfolioResult& result);

 private:
  bool show_;
  bool header_written_ = false;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace amberlode::find
