// The application's start: where the windowing system finds no desktop to start on (no
// display, or one that does not answer), it writes lines of its own and aborts with a
// core. While the application starts, its messages are held back; a fatal one ends the
// program instead with one line that says why, and the exit code that the program chose
// for that case (SetExitCodeWithoutDesktop). So does a start that takes too long.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// The name that the line without a desktop begins with.
void SetStartingProgramName(const std::string& name);

// Ends the program as without a desktop unless the start ends first.
class StartWatch {
  public:
    StartWatch();
    ~StartWatch();

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_; // last: it starts once the rest is made
};

// Holds Qt's messages from now on (a fatal one ends the program without a desktop).
void HoldStartMessages();
// Qt's messages go where they went before again, and those of a start that succeeded
// after them, in order.
void ReleaseStartMessages();
