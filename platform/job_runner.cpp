#include "platform/job_runner.h"

#include <exception>
#include <new>
#include <stdexcept>

namespace quorvel {

JobEnd RunCatching(const BusyWork& work, std::stop_token stop, const ProgressTeller& tell) {
    JobEnd end;
    try {
        work(std::move(stop), tell);
    } catch (const std::bad_alloc&) {
        end.fault = kJobOutOfMemory;
    } catch (const std::length_error&) {
        // A container asked for more than it can ever hold: to the user, memory ran out.
        end.fault = kJobOutOfMemory;
    } catch (const std::exception& fault) {
        end.fault = fault.what();
        if (end.fault.empty())
            end.fault = kJobUnexpectedFault;
    } catch (...) {
        end.fault = kJobUnexpectedFault;
    }
    return end;
}

} // namespace quorvel
