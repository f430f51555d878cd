/*
 * Works out how many threads to use from the CPUs the process may run on. CountUsableCpus takes
 * the smaller of the affinity count and the control group quota, UsableCpus keeps its first
 * answer, and ThreadsFor bounds a CPU count by the blocks of work. The parsing functions take text
 * already read and return a CPU count or a group path, or nothing when the text does not have the
 * expected form.
 */
#include "threads/thread_count.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace quorvel::threads {

// The CPUs the system lets this process use, before the quota: the platform sources.
unsigned AffinityCpus() noexcept;
// The CPUs the process's control group quota allows, where one is set.
std::optional<unsigned> QuotaCpus() noexcept;

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
    text = Trimmed(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the trimmed text: "12x" stops the parse before the end and yields
    // nothing, as do empty text and a value too large for 64 bits.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Quota over period, rounded up: half a CPU still needs a thread.
std::optional<unsigned> CpusOf(std::int64_t quota, std::int64_t period) {
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    // A quota of 150000 over a period of 100000 gives 1 and a remainder, so 2 CPUs. Adding the
    // period before dividing could overflow; this form cannot.
    const std::int64_t cpus = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<unsigned>(std::min<std::int64_t>(cpus, std::numeric_limits<unsigned>::max()));
}

// Calls line(text) for each line of text.
template <class Line> void EachLine(std::string_view text, Line line) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a newline end is npos, and substr then takes all that is left.
        line(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

} // namespace

unsigned ThreadsFor(std::uint64_t blocks, unsigned cpus) noexcept {
    // The smallest of the three bounds, then at least 1: with 3 blocks and 8 CPUs it is at most 3,
    // and with 0 blocks it is still 1.
    const std::uint64_t most = std::min<std::uint64_t>({kMostThreads, cpus, blocks});
    return static_cast<unsigned>(std::max<std::uint64_t>(most, 1));
}

unsigned CountUsableCpus() noexcept {
    unsigned usable = std::max(1U, AffinityCpus());
    if (const std::optional<unsigned> quota = QuotaCpus())
        usable = std::min(usable, std::max(1U, *quota));
    return usable;
}

unsigned UsableCpus() noexcept {
    // Counted once, on the first call, and initialised safely if several threads make that call
    // together; a quota changed later is not seen here.
    static const unsigned cpus = CountUsableCpus();
    return cpus;
}

std::optional<unsigned> CpusFromCpuMax(std::string_view cpuMax) {
    cpuMax = Trimmed(cpuMax);
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::int64_t> quota = WholeNumber(cpuMax.substr(0, space));
    const std::optional<std::int64_t> period = WholeNumber(cpuMax.substr(space + 1));
    if (!quota || !period)
        return std::nullopt; // "max": no quota
    return CpusOf(*quota, *period);
}

std::optional<unsigned> CpusFromCfsQuota(std::string_view quota, std::string_view period) {
    const std::optional<std::int64_t> q = WholeNumber(quota);
    const std::optional<std::int64_t> p = WholeNumber(period);
    if (!q || !p)
        return std::nullopt;
    return CpusOf(*q, *p);
}

std::optional<std::string> UnifiedCgroup(std::string_view procSelfCgroup) {
    std::optional<std::string> found;
    EachLine(procSelfCgroup, [&](std::string_view line) {
        // Only the line with id 0 and an empty controller list matches; if several do, the last
        // one wins.
        if (line.starts_with("0::"))
            found = std::string(Trimmed(line.substr(3)));
    });
    return found;
}

std::optional<std::string> CpuControllerCgroup(std::string_view procSelfCgroup) {
    std::optional<std::string> found;
    EachLine(procSelfCgroup, [&](std::string_view line) {
        // id:controllers:path, the controllers a comma-separated list.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            return;
        std::string_view controllers = line.substr(first + 1, second - first - 1);
        bool cpu = false;
        while (!controllers.empty()) {
            const std::size_t comma = controllers.find(',');
            // Names are compared whole, so "cpu,cpuacct" matches by its first entry while "cpuset"
            // alone does not.
            cpu = cpu || controllers.substr(0, comma) == "cpu";
            controllers.remove_prefix(comma == std::string_view::npos ? controllers.size() : comma + 1);
        }
        if (cpu)
            found = std::string(Trimmed(line.substr(second + 1)));
    });
    return found;
}

} // namespace quorvel::threads
