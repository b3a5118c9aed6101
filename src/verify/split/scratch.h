// Lists that a node of the split fills and empties again, kept per depth of the recursion
// so that a node allocates nothing once its depth has been reached before.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "verify/split/group_walk.h"
#include "verify/split/node.h"

namespace amberlode {

struct SplitScratch {
  GroupWalk::Lists walk;
  std::vector<SplitClass> others;  // a node less one class
};

class ScratchPool {
 public:
  // The scratch of the next depth, for as long as the lease lives.
  class Lease {
   public:
    explicit Lease(ScratchPool* pool) : pool_(pool) {
      if (pool_->pool_.size() == pool_->leased_) {
        pool_->pool_.push_back(std::make_unique<SplitScratch>());
      }
      scratch_ = pool_->pool_[pool_->leased_++].get();
    }
    ~Lease() { --pool_->leased_; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SplitScratch& operator*() const { return *scratch_; }

   private:
    ScratchPool* pool_;
    SplitScratch* scratch_;
  };

  // The bytes the lists hold.
  size_t bytes() const {
    size_t bytes = 0;
    for (const std::unique_ptr<SplitScratch>& s : pool_) {
      bytes += (s->walk.active.capacity() + s->others.capacity()) * sizeof(SplitClass) +
               s->walk.deep.capacity() * sizeof(GroupWalk::Deep) +
               s->walk.digits.capacity() * sizeof(uint64_t);
    }
    return bytes;
  }

 private:
  std::vector<std::unique_ptr<SplitScratch>> pool_;
  size_t leased_ = 0;
};

}  // namespace amberlode
