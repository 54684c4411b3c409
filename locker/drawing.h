// The drawing process: the toolkit's program, started inside the cover with a socket of
// the link (platform/locker_link.h) as its descriptor 3.
#pragma once

#include "platform/locker_link.h"

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

class Drawing {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts the program with its arguments, drawing into `cover`; false (with the reason
    // in `why`) where it cannot be started, or where it was started 5 times within the
    // last minute.
    bool Start(const std::vector<std::string>& command, unsigned long cover, std::string* why);
    // Ends it (SIGKILL) and forgets it; the process is reaped.
    void Stop();
    bool Running() const { return pid_ > 0; }
    int Socket() const { return socket_; }
    pid_t Pid() const { return pid_; }

    // Whether the process has ended (reaped here), without waiting.
    bool Ended();
    // Reads what it sent: one message, 1; 0 when it is gone; -1 nothing now.
    int Receive(LockerMessage* message);
    bool Send(const LockerMessage& message);
    // A sign of life came now.
    void Alive() { lastSign_ = Clock::now(); }
    // Whether it has given no sign of life for too long (5 s; 10 s after its start, for
    // the toolkit's own start).
    bool Stalled() const;
    // The time left until it counts as stalled, in milliseconds (at least 0).
    int MsUntilStalled() const;
    // When it was last started.
    Clock::time_point StartedAt() const { return startedAt_; }

  private:
    pid_t pid_ = -1;
    int socket_ = -1;
    bool signed_ = false;
    Clock::time_point lastSign_{};
    Clock::time_point startedAt_{};
    std::deque<Clock::time_point> starts_;
};
