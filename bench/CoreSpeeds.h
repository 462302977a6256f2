#pragma once
// How fast each core this process may run on is, against the fastest of them. Under a virtual
// machine one core can run at little more than half speed for minutes while its neighbours do
// not. A window that works on two threads then meets the slow core in every round, while its
// floor, one thread, may run on the fast one: its ratio measures the cores, not the window.
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace bench {

struct CoreSpeed {
    int core = 0;
    double speed = 0; // against the fastest allowed core
};

// The same fixed work on each allowed core in turn, best of `rounds`.
inline std::vector<CoreSpeed> coreSpeeds(int rounds = 3)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<CoreSpeed> out;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return out;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &allowed))
            continue;
        double best = 1e9;
        std::thread t([&] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(c, &one);
            if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) != 0)
                return;
            for (int round = 0; round < rounds; ++round) {
                const auto start = std::chrono::steady_clock::now();
                volatile unsigned long sink = 0;
                for (unsigned long i = 0; i < 20'000'000UL; ++i)
                    sink = sink + i;
                best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
        });
        t.join();
        if (best < 1e9)
            out.push_back({c, best});
    }
    double fastest = 1e9;
    for (const CoreSpeed &s : out)
        fastest = std::min(fastest, s.speed);
    for (CoreSpeed &s : out)
        s.speed = fastest / s.speed;
    return out;
}

// Cores count as of one speed while the slowest runs at nine tenths of the fastest or more.
inline bool ofOneSpeed(const std::vector<CoreSpeed> &speeds)
{
    return std::all_of(speeds.begin(), speeds.end(), [](const CoreSpeed &s) { return s.speed >= 0.9; });
}

// A line with each allowed core's speed, and a warning where they are not of one speed.
inline void printCoreSpeeds(const char *when)
{
    const std::vector<CoreSpeed> speeds = coreSpeeds();
    QStringList each;
    for (const CoreSpeed &s : speeds)
        each << QStringLiteral("%1: %2").arg(s.core).arg(s.speed, 0, 'f', 2);
    std::printf("cores %s: %s%s\n", when, qPrintable(each.join(QStringLiteral(", "))),
                ofOneSpeed(speeds) ? "" : " - unequal: this run's ratios measure the cores as much as the work");
    std::fflush(stdout);
}

// Whether the allowed cores run at one speed now, in a quick look.
inline bool coresEven() { return ofOneSpeed(coreSpeeds(2)); }

} // namespace bench
