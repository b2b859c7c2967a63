// Results that arrive in any order, handed on in the order of their numbers, and the share of
// the work done counting the parts of jobs still running. Knows no worker, frame or file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace zv::tools {

// Holds results numbered from 0 until every one before them has been handed on.
template <typename Result>
class InOrder {
public:
    // Keeps result `index`, which has not come before.
    void Put(std::int64_t index, Result result) { waiting_.emplace(index, std::move(result)); }

    // Hands on, in order, every result from the next one on that is there, calling
    // hand_on(index, Result&&) -> bool; stops at the first false (with *why as it said).
    template <typename HandOn>
    bool Release(HandOn&& hand_on) {
        for (auto it = waiting_.begin(); it != waiting_.end() && it->first == next_;
             it = waiting_.begin()) {
            Result result = std::move(it->second);
            waiting_.erase(it);
            if (!hand_on(next_, std::move(result))) return false;
            ++next_;
        }
        return true;
    }

    // The number of the next result to hand on: every result before it has been.
    std::int64_t Next() const { return next_; }
    // Results kept for later, behind one not there yet.
    std::size_t Waiting() const { return waiting_.size(); }

private:
    std::map<std::int64_t, Result> waiting_;
    std::int64_t next_ = 0;
};

// The work done, in units of whole jobs: the parts of the jobs done, and the share of each
// running job as its worker last reported it.
class WorkDone {
public:
    void Start(std::int64_t job) { running_[job] = 0; }
    // Job `job` is `share` of the way (0 to its whole part).
    void Report(std::int64_t job, double share) { running_[job] = share; }
    // Job `job` is done; it counted `part` of a unit.
    void Finish(std::int64_t job, double part) {
        running_.erase(job);
        done_ += part;
    }
    double Total() const {
        double total = done_;
        for (const auto& [job, share] : running_) total += share;
        return total;
    }

private:
    std::map<std::int64_t, double> running_;
    double done_ = 0;
};

}  // namespace zv::tools
