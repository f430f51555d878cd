/*
 * Finds two limits on the CPUs this process may use: the size of its affinity mask and the quota
 * set by its control groups. On Linux, QuotaCpus reads /proc/self/cgroup, takes from it the
 * process's v2 path and its path in the v1 cpu hierarchy, and follows each up to the root for the
 * smallest quota. On other systems the machine's count stands in for the affinity and there is no
 * quota. A file that cannot be read counts as no quota, not as an error.
 */
#ifndef _WIN32

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "threads/thread_count.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace quorvel::threads {

namespace {

// May be 0: hardware_concurrency gives that when the count cannot be told.
unsigned MachineCpus() noexcept {
    return std::thread::hardware_concurrency();
}

#ifdef __linux__
// Reads to the end instead of asking for a size, because files under /proc and /sys do not report
// their true length.
std::optional<std::string> FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return text;
}

// The smallest quota from the cgroup up to the root of its hierarchy: a parent's quota bounds
// all of its children.
template <class QuotaAt> std::optional<unsigned> SmallestUpwards(std::string path, QuotaAt quotaAt) {
    std::optional<unsigned> smallest;
    for (;;) {
        if (const std::optional<unsigned> here = quotaAt(path))
            smallest = smallest ? std::min(*smallest, *here) : *here;
        // Tested after quotaAt, so the root is asked too: "/a/b" asks at "/a/b", "/a" and "/".
        if (path.empty() || path == "/")
            return smallest;
        const std::size_t slash = path.find_last_of('/');
        // Without the npos case, a path with no slash would come back from substr unchanged and
        // the loop would never end.
        path = slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

std::optional<unsigned> UnifiedQuota(const std::string& cgroup) {
    return SmallestUpwards(cgroup, [](const std::string& at) -> std::optional<unsigned> {
        // The root adds nothing to the path, while "/a" reads /sys/fs/cgroup/a/cpu.max. A level
        // without the file has no quota and the walk goes on.
        const std::optional<std::string> text = FileText("/sys/fs/cgroup" + (at == "/" ? std::string() : at) + "/cpu.max");
        return text ? CpusFromCpuMax(*text) : std::nullopt;
    });
}

std::optional<unsigned> CfsQuota(const std::string& cgroup) {
    // Where the hierarchy holding the cpu controller is mounted, by its usual names.
    for (const char* mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
        const std::string root(mount);
        const auto quotaAt = [&root](const std::string& at) -> std::optional<unsigned> {
            const std::string dir = root + (at == "/" ? std::string() : at);
            const std::optional<std::string> quota = FileText(dir + "/cpu.cfs_quota_us");
            const std::optional<std::string> period = FileText(dir + "/cpu.cfs_period_us");
            return quota && period ? CpusFromCfsQuota(*quota, *period) : std::nullopt;
        };
        // The period file at the root shows that the hierarchy is mounted here; the first mount
        // that has it decides, even if no quota is found in it.
        if (FileText(root + "/cpu.cfs_period_us"))
            return SmallestUpwards(cgroup, quotaAt);
    }
    return std::nullopt;
}
#endif

} // namespace

unsigned AffinityCpus() noexcept {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    // Process 0 means the calling thread. The call fails where the kernel's mask is larger than
    // cpu_set_t, and the machine's count is used then.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
#endif
    return MachineCpus();
}

std::optional<unsigned> QuotaCpus() noexcept {
#ifdef __linux__
    // The function is noexcept, so an exception from the strings or streams below would end the
    // program if it were not caught here.
    try {
        const std::optional<std::string> self = FileText("/proc/self/cgroup");
        if (!self)
            return std::nullopt;
        // A process on cgroup v1 may list a v2 line as well ("0::/"); a quota in either counts.
        std::optional<unsigned> quota;
        if (const std::optional<std::string> unified = UnifiedCgroup(*self))
            quota = UnifiedQuota(*unified);
        if (const std::optional<std::string> v1 = CpuControllerCgroup(*self)) {
            if (const std::optional<unsigned> cfs = CfsQuota(*v1))
                quota = quota ? std::min(*quota, *cfs) : *cfs;
        }
        return quota;
    } catch (...) {
        return std::nullopt; // no memory for a path: no quota found, the affinity decides
    }
#else
    return std::nullopt;
#endif
}

} // namespace quorvel::threads

#endif
