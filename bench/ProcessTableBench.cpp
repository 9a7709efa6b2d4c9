// One full pass over this machine's processes, as the memory check makes it every 2 s while the status
// panel is open, against `ps -eo pid,rss,etime,args` in the same run: at today's process count and with
// 1,000 extra sleeping processes started by the benchmark. Prints the ratios of ps's time to ours.
//   build/bench/bench/process_table_bench [--extra N] [Google Benchmark options]
#include "memory/SystemMemory.h"
#include "process/DesktopApplicationResolver.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using ostrel::SystemMemory;

// Sleeping processes that die with the benchmark.
class Sleepers {
public:
    ~Sleepers() { resize(0); }

    void resize(std::size_t count) {
        while (pids_.size() > count) {
            ::kill(pids_.back(), SIGKILL);
            ::waitpid(pids_.back(), nullptr, 0);
            pids_.pop_back();
        }
        const pid_t parent = ::getpid();
        if (pids_.size() < count) started_ = std::chrono::steady_clock::now();
        while (pids_.size() < count) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent) ::_exit(1);
                ::execl("/bin/sleep", "sleep", "3600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (pid < 0) {
                std::fprintf(stderr, "fork failed after %zu sleepers: %s\n", pids_.size(), std::strerror(errno));
                std::exit(1);
            }
            pids_.push_back(pid);
        }
        // Wait until every one of them runs sleep, so that both sides read the same processes.
        char link[64];
        for (const pid_t pid : pids_) {
            const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
            while (true) {
                const ssize_t n = ::readlink(exe.c_str(), link, sizeof link - 1);
                if (n > 0 && std::string_view(link, static_cast<std::size_t>(n)).ends_with("/sleep")) break;
                ::usleep(100);
            }
        }
    }

    // Waits until the sleepers are `seconds` old.
    void settle(double seconds) {
        const auto until = started_ + std::chrono::duration<double>(seconds);
        if (!pids_.empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
    }

private:
    std::vector<pid_t> pids_;
    std::chrono::steady_clock::time_point started_;
};

Sleepers sleepers;
const SystemMemory memory;

void prepare(benchmark::State& state) {
    sleepers.resize(static_cast<std::size_t>(state.range(0)));
    state.counters["processes"] = static_cast<double>(memory.processes().size());
}

// SystemMemory::processes(): stat, status, exe and cmdline of every process.
void OstrelProcesses(benchmark::State& state) {
    prepare(state);
    for (auto _ : state) benchmark::DoNotOptimize(memory.processes());
}

// The whole pass of the memory check: the readings, the applications (no windows here) and the
// grouping into rows. Each process's systemd unit is read once it is older than the resolver's settle
// time, as nearly every process is at any moment; the sleepers are given that time first.
void OstrelFullPass(benchmark::State& state) {
    prepare(state);
    sleepers.settle(ostrel::DesktopApplicationResolver::settleSeconds);
    const auto index = std::make_shared<ostrel::DesktopFileIndex>();
    ostrel::DesktopApplicationResolver resolver(index, nullptr);
    for (auto _ : state) {
        auto samples = memory.processes();
        resolver.resolve(samples);
        benchmark::DoNotOptimize(SystemMemory::group(samples, nullptr, ostrel::now()));
    }
}

// The same pass with a new resolver each time, which reads every process's unit: the first pass.
void OstrelFirstPass(benchmark::State& state) {
    prepare(state);
    const auto index = std::make_shared<ostrel::DesktopFileIndex>();
    for (auto _ : state) {
        ostrel::DesktopApplicationResolver resolver(index, nullptr);
        auto samples = memory.processes();
        resolver.resolve(samples);
        benchmark::DoNotOptimize(SystemMemory::group(samples, nullptr, ostrel::now()));
    }
}

// The CPU times the idle tracker records every 300 s: stat only.
void OstrelCPUTimes(benchmark::State& state) {
    prepare(state);
    for (auto _ : state) benchmark::DoNotOptimize(memory.cpuTimes());
}

// ps started as the memory check would start it, its whole output read through a pipe.
void Ps(benchmark::State& state) {
    prepare(state);
    std::string output;
    for (auto _ : state) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) state.SkipWithError("pipe");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::execlp("ps", "ps", "-eo", "pid,rss,etime,args", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        output.clear();
        char buffer[65536];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("ps failed");
        benchmark::DoNotOptimize(output.data());
    }
}

std::vector<long> extras{0, 1000};

// All benchmarks at one process count, then all at the next, so that the sleepers start only once.
void registerAll() {
    for (const long extra : extras) {
        for (const auto& [name, function] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
                 {"OstrelProcesses", OstrelProcesses},
                 {"OstrelFullPass", OstrelFullPass},
                 {"OstrelFirstPass", OstrelFirstPass},
                 {"OstrelCPUTimes", OstrelCPUTimes},
                 {"Ps", Ps}}) {
            benchmark::RegisterBenchmark(name, function)->Arg(extra)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
        }
    }
}

// The console report, then ps's time divided by ours for each process count.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            const std::string extra = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            times_[extra][name.substr(0, slash)] = run.GetAdjustedRealTime();
            const auto found = run.counters.find("processes");
            if (found != run.counters.end()) processes_[extra] = found->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [extra, times] : times_) {
            const auto ps = times.find("Ps");
            if (ps == times.end()) continue;
            std::printf("\n%.0f processes (%s extra sleeping):\n", processes_[extra], extra.c_str());
            for (const auto& [name, time] : times) {
                if (name != "Ps") std::printf("  %-16s %8.2f ms   ps / ours = %.1f\n", name.c_str(), time, ps->second / time);
            }
            std::printf("  %-16s %8.2f ms\n", "ps", ps->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
    std::map<std::string, double> processes_;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--extra") == 0 && i + 1 < argc) {
            extras = {std::stol(argv[++i])};
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
