#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace lumeno::test
{
/** Ends the whole test process with a failure if it is not disarmed in time: a deadlock
    must fail the suite, not hang it (a deadlocked message thread can't report anything). */
class Watchdog
{
public:
    Watchdog (std::chrono::milliseconds timeout, const char* what)
        : thread ([this, timeout, what]
          {
              std::unique_lock<std::mutex> lock (mutex);

              if (! disarmed.wait_for (lock, timeout, [this] { return done; }))
              {
                  std::fprintf (stderr, "Watchdog: %s did not finish in time (deadlock?)\n", what);
                  std::fflush (stderr);
                  std::_Exit (3);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        disarmed.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable disarmed;
    bool done = false;
    std::thread thread;
};
} // namespace lumeno::test
