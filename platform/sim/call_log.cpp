// The simulated host's ordered call log.
#include "sim/call_log.h"

namespace zv::sim {

std::size_t CallLog::Add(HostCall kind, const void* subject, std::string_view text,
                         std::int64_t number) {
    LoggedCall& c = calls_.emplace_back();
    c.kind = kind;
    c.subject = subject;
    c.text = text;
    c.number = number;
    return calls_.size() - 1;
}

}  // namespace zv::sim
