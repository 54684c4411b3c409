// The locker's loop: the X server's events, the drawing's messages and its end, nothing
// else. It waits in poll() for one of them, or for the moment the drawing would count as
// stalled; while nothing changes it sends the X server nothing.

#include "locker/locker.h"

#include "locker/connection.h"
#include "locker/cover.h"
#include "locker/drawing.h"
#include "locker/own_prompt.h"
#include "locker/standby.h"
#include "login/login_password.h"
#include "platform/instance.h"
#include "platform/resource_tables.h"
#include "platform/secret.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

#ifdef PLIMORA_LOCKER_TEST_HOOKS
// A test names a drawing program here that cannot start, or one that misbehaves. Only a
// build with its tests honours it: the program that it names would get every key typed
// at the locked screen, the password among them.
constexpr const char* kTestDrawingVariable = "PLIMORA_TEST_DRAWING_PROGRAM";
#endif
// With it set, the locker says on standard error when a drawing shows its first frame.
constexpr const char* kStatsVariable = "PLIMORA_LOCKER_STATS";

constexpr int kRegrabMs = 20;

int childPipe[2] = {-1, -1};

// Whether the X server ended the locker's connection.
bool connectionLost = false;

void ChildEnded(int) {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(childPipe[1], &byte, 1);
    errno = saved;
}

// An X error (a window of another program's gone as it was looked at, the focus given to
// a window not yet viewable) is no reason to end: Xlib's default would end the process,
// and with it the lock. What failed is done again at the next event that concerns it.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// A display that takes the connection but never answers would hold the locker for ever:
// as the program's own start does, it ends with the line after 10 seconds.
constexpr unsigned kLongestStartSeconds = 10;
std::string noAnswerLine;

void NoAnswer(int) {
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, noAnswerLine.data(), noAnswerLine.size());
    std::_Exit(0);
}

// The line of a display that does not answer, naming what the environment names.
std::string NoAnswerLine(const std::string& program) {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            named += std::string(named.empty() ? "" : ", ") + variable + "=" + value;
        }
    }
    return program + ": cannot open a window: the display does not answer (" + named + ")\n";
}

int64_t MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

class Locker {
  public:
    Locker(const LockerCommand& command, Display* display) : command_(command), display_(display) {
        MakeParts();
#ifdef PLIMORA_LOCKER_TEST_HOOKS
        if (const char* test = std::getenv(kTestDrawingVariable)) {
            command_.drawing[0] = test;
        }
#endif
        stats_ = std::getenv(kStatsVariable) != nullptr;
    }
    ~Locker() {
        others_.clear();
        cover_.reset();
        own_.reset();
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    int Run();

  private:
    void Say(const std::string& line) const {
        std::fprintf(stderr, "%s: %s\n", command_.names.program.c_str(), line.c_str());
    }
    void StartDrawing();
    void DrawingGone();
    void Input(XEvent* event);
    void OwnKey(XEvent* event);
    void FromDrawing(LockerMessage* message);
    bool Check(const char* typed, unsigned* delayMs);
    void Unlock() {
        unlocked_ = true;
    }
    void ReportLocked();
    int WaitMs() const;
    void MakeParts();
    void CoverRemade();
    bool MapCovers();
    bool Reconnect();

    LockerCommand command_;
    Display* display_;
    std::unique_ptr<Cover> cover_;
    // The covers of the display's other screens, where it has more than one.
    std::vector<std::unique_ptr<Cover>> others_;
    Drawing drawing_;
    std::unique_ptr<OwnPrompt> own_;
    Standby standby_;
    bool ownPrompt_ = false; // no drawing: the locker's own prompt
    bool unlocked_ = false;
    bool stats_ = false;
    std::optional<Clock::time_point> noCheckUntil_; // a wrong login password's delay
    std::optional<Clock::time_point> drawingGoneAt_;
};

// The descriptor of a waiting start's pipe, given on the command line as text; -1 where
// none (or no sound number) is given.
int LockedReportDescriptor(const std::string& given) {
    if (given.empty()) {
        return -1;
    }
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(given.c_str(), &end, 10);
    if (errno != 0 || end == given.c_str() || *end != '\0' || fd < 3 || fd > 1 << 20) {
        return -1;
    }
    return int(fd);
}

// The screen is covered and both grabs are held: a start that waits for the lock ("-f")
// goes on. Its pipe is written once and closed.
void Locker::ReportLocked() {
    const int fd = LockedReportDescriptor(command_.names.lockedReport);
    if (fd < 0) {
        return;
    }
    const char byte = 1;
    ssize_t written;
    do {
        written = ::write(fd, &byte, 1);
    } while (written < 0 && errno == EINTR);
    ::close(fd);
    command_.names.lockedReport.clear();
}

// What lives on the connection: the cover and the locker's own prompt.
void Locker::MakeParts() {
    own_.reset();
    others_.clear();
    cover_ = std::make_unique<Cover>(display_, DefaultScreen(display_), true);
    for (int screen = 0; screen < ScreenCount(display_); ++screen) {
        if (screen != DefaultScreen(display_)) {
            others_.push_back(std::make_unique<Cover>(display_, screen, false));
        }
    }
    own_ = std::make_unique<OwnPrompt>(display_, command_.names.caption, command_.names.promptText,
                                       command_.names.label, command_.names.wrongText);
    cover_->remade = [this] { CoverRemade(); };
}

// A new cover: the standby lies beneath it, and the drawing starts again inside it.
void Locker::CoverRemade() {
    standby_.Beneath(cover_->Id());
    if (ownPrompt_) {
        own_->Draw(cover_->Id());
    } else {
        DrawingGone();
    }
}

// The X server ended the connection, and with it the cover and the grabs; the standby's
// black window covers the screen meanwhile. A new connection makes a new cover and takes
// the grabs (asked for again and again until they are had: the lock never gives up here).
// The drawing, whose cover is gone, ends first: its place among the X server's clients
// is free for the new connection. The server may take no more clients for a while
// (another program holding every place): while the standby's connection lasts, the
// screen stays covered and the locker tries again every 20 ms, the standby's events
// heard meanwhile. False only where the X server itself is gone: no connection of the
// locker's lasts, and none can be opened within a second.
bool Locker::Reconnect() {
    others_.clear();
    cover_.reset();
    own_.reset();
    XCloseDisplay(display_);
    display_ = nullptr;
    drawing_.Stop();
    auto until = Clock::now() + std::chrono::seconds(1);
    while ((display_ = OpenConnection(&connectionLost)) == nullptr) {
        if (standby_.Socket() >= 0) {
            until = Clock::now() + std::chrono::seconds(1);
            pollfd standby = {standby_.Socket(), POLLIN, 0};
            if (::poll(&standby, 1, kRegrabMs) > 0) {
                standby_.Handle();
            }
        } else if (Clock::now() >= until) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kRegrabMs));
        }
    }
    if (display_ == nullptr) {
        Say("the X server is gone");
        return false;
    }
    MakeParts();
    if (!MapCovers()) {
        Say("cannot make the window that covers the screen");
        return false;
    }
    cover_->GrabAgain();
    CoverRemade();
    return true;
}

void Locker::StartDrawing() {
    std::string why;
    if (drawing_.Start(command_.drawing, cover_->Id(), &why)) {
        cover_->Admit(drawing_.Pid());
        return;
    }
    cover_->Admit(-1);
    Say(why + "; the password is asked for on the black screen");
    ownPrompt_ = true;
    own_->Draw(cover_->Id());
}

// The drawing died, ended or stalled: the cover and the grabs stay, and a new one starts.
void Locker::DrawingGone() {
    drawing_.Stop();
    cover_->Admit(-1);
    drawingGoneAt_ = Clock::now();
    if (!unlocked_ && !ownPrompt_) {
        StartDrawing();
    }
}

bool Locker::Check(const char* typed, unsigned* delayMs) {
    *delayMs = 0;
    if (noCheckUntil_ && Clock::now() < *noCheckUntil_) {
        // Still within a wrong password's delay: not even checked.
        *delayMs = unsigned(MsBetween(Clock::now(), *noCheckUntil_));
        return false;
    }
    noCheckUntil_.reset();
    // No prompt takes more than the longest password: a longer text is none.
    if (std::strlen(typed) > size_t(std::max(LongestPassword(command_.names), 0))) {
        return false;
    }
    if (PasswordIsRight(command_.names, typed, delayMs)) {
        return true;
    }
    if (*delayMs > 0) {
        noCheckUntil_ = Clock::now() + std::chrono::milliseconds(*delayMs);
    }
    return false;
}

void Locker::FromDrawing(LockerMessage* message) {
    switch (message->kind) {
    case LockerKind::Check: {
        LockerMessage answer;
        answer.kind = LockerKind::Answer;
        unsigned delay = 0;
        const bool right = Check(message->text, &delay);
        WipeLockerText(message);
        answer.right = right ? 1 : 0;
        answer.delayMs = delay;
        drawing_.Send(answer);
        if (right) {
            Unlock();
        }
        break;
    }
    case LockerKind::Ended:
        // The show ended without a password: only where none is asked for.
        if (!ProtectionOn(command_.names)) {
            Unlock();
        }
        break;
    case LockerKind::Shown:
        if (stats_) {
            const Clock::time_point now = Clock::now();
            if (drawingGoneAt_) {
                std::fprintf(stderr, "locker: drawing shown %lld ms after the last one ended\n",
                             (long long)MsBetween(*drawingGoneAt_, now));
            } else {
                std::fprintf(stderr, "locker: drawing shown %lld ms after its start\n",
                             (long long)MsBetween(drawing_.StartedAt(), now));
            }
        }
        break;
    default:
        break; // a heartbeat, or what the drawing may not send (an answer of its own)
    }
    WipeLockerMessage(message);
}

// Input under the grabs: passed to the drawing, or to the locker's own prompt.
void Locker::Input(XEvent* event) {
    if (ownPrompt_) {
        if (event->type == KeyPress || event->type == ButtonPress) {
            if (!ProtectionOn(command_.names)) {
                Unlock();
            } else if (event->type == KeyPress) {
                OwnKey(event);
            } else if (!own_->Shown()) {
                own_->Show(LongestPassword(command_.names));
                own_->Draw(cover_->Id());
            }
        }
        return;
    }
    LockerMessage message;
    switch (event->type) {
    case KeyPress:
    case KeyRelease:
        message.kind = LockerKind::Key;
        message.press = event->type == KeyPress ? 1 : 0;
        message.code = event->xkey.keycode;
        message.state = event->xkey.state;
        message.x = event->xkey.x_root;
        message.y = event->xkey.y_root;
        message.time = uint32_t(event->xkey.time);
        break;
    case ButtonPress:
    case ButtonRelease:
        message.kind = LockerKind::Button;
        message.press = event->type == ButtonPress ? 1 : 0;
        message.code = event->xbutton.button;
        message.state = event->xbutton.state;
        message.x = event->xbutton.x_root;
        message.y = event->xbutton.y_root;
        message.time = uint32_t(event->xbutton.time);
        break;
    case MotionNotify:
        message.kind = LockerKind::Motion;
        message.state = event->xmotion.state;
        message.x = event->xmotion.x_root;
        message.y = event->xmotion.y_root;
        message.time = uint32_t(event->xmotion.time);
        break;
    default:
        return;
    }
    drawing_.Send(message);
    WipeLockerMessage(&message);
}

void Locker::OwnKey(XEvent* event) {
    if (!own_->Shown()) {
        own_->Show(LongestPassword(command_.names));
    } else if (own_->Key(&event->xkey) == OwnPrompt::Typed::Confirmed) {
        unsigned delay = 0;
        const bool right = Check(own_->TypedText(), &delay);
        own_->Clear();
        if (right) {
            Unlock();
            return;
        }
        own_->ShowWrong();
    }
    own_->Draw(cover_->Id());
}

// Until the drawing would count as stalled; while a grab is lost and no event has given
// it back (its window not viewable for a moment, another program holding it), the grabs
// are asked for again every 20 ms.
int Locker::WaitMs() const {
    const int stall = drawing_.Running() ? drawing_.MsUntilStalled() : -1;
    if (!cover_->Grabbed()) {
        return stall < 0 ? kRegrabMs : std::min(stall, kRegrabMs);
    }
    return stall;
}

// Every screen's cover, the default screen's first.
bool Locker::MapCovers() {
    if (!cover_->Map()) {
        return false;
    }
    for (const auto& other : others_) {
        other->Map(); // its screen stays as it is where it cannot be made
    }
    return true;
}

int Locker::Run() {
    if (!MapCovers()) {
        Say("cannot make the window that covers the screen");
        return 1;
    }
    std::string why;
    if (!cover_->Grab(1000, &why)) {
        others_.clear();
        cover_->Release();
        Say("another program holds " + why + ": the screen is not locked");
        return 1;
    }
    ReportLocked();
    // Without the standby the lock holds as before, short of an ended connection.
    if (!standby_.Open(cover_->Id())) {
        Say("cannot open a second connection to the display");
    }
    StartDrawing();
    while (!unlocked_) {
        while (!unlocked_ && !connectionLost && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.xany.send_event) {
                // Sent by another program (XSendEvent), not by the X server: no key, click
                // or change that the locker acts on comes that way.
                continue;
            }
            const bool ours = cover_->Handle(event);
            for (const auto& other : others_) {
                other->Handle(event);
            }
            if (event.type == KeyPress || event.type == KeyRelease || event.type == ButtonPress ||
                event.type == ButtonRelease || event.type == MotionNotify) {
                Input(&event);
            } else if (ours && event.type == Expose && ownPrompt_) {
                own_->Draw(cover_->Id());
            }
            // A key's code and state are what was typed.
            WipeSecret(&event, sizeof event);
        }
        if (connectionLost) {
            if (!Reconnect()) {
                break;
            }
            continue;
        }
        if (unlocked_) {
            break;
        }
        std::vector<pollfd> watched = {{ConnectionNumber(display_), POLLIN, 0},
                                       {childPipe[0], POLLIN, 0}};
        const size_t standby = watched.size();
        if (standby_.Socket() >= 0) {
            watched.push_back({standby_.Socket(), POLLIN, 0});
        }
        const size_t link = watched.size();
        if (drawing_.Socket() >= 0) {
            watched.push_back({drawing_.Socket(), POLLIN, 0});
        }
        if (::poll(watched.data(), nfds_t(watched.size()), WaitMs()) < 0 && errno != EINTR) {
            Say("cannot wait for the display");
            break;
        }
        if (watched[1].revents & POLLIN) {
            char bytes[64];
            while (::read(childPipe[0], bytes, sizeof bytes) > 0) {
            }
        }
        // The server's end of the connection first: what else woke the locker (the standby
        // window bared, the drawing gone with its cover) may follow from it, and an ended
        // connection is taken up again at the top of the loop, with one new drawing.
        if (watched[0].revents != 0) {
            XPending(display_);
        }
        if (connectionLost) {
            continue;
        }
        // The standby window exposed: the cover no longer covers it.
        if (standby < link && watched[standby].revents != 0 && standby_.Handle()) {
            cover_->Uncovered();
        }
        bool closed = false;
        if (link < watched.size() && watched[link].revents != 0) {
            LockerMessage message;
            int got = -1;
            while (!unlocked_ && (got = drawing_.Receive(&message)) == 1) {
                FromDrawing(&message);
            }
            // A drawing that closed its end of the link has nothing more to say.
            closed = got == 0;
        }
        if (unlocked_) {
            break;
        }
        if (!cover_->Grabbed()) {
            cover_->GrabAgain();
        }
        if (drawing_.Running() && (closed || drawing_.Ended() || drawing_.Stalled())) {
            DrawingGone();
        } else if (!drawing_.Running() && !ownPrompt_) {
            DrawingGone();
        }
    }
    drawing_.Stop();
    standby_.Close();
    others_.clear();
    if (cover_) {
        cover_->Release(); // none where the X server is gone
    }
    return unlocked_ ? 0 : 1;
}

} // namespace

int RunLocker(const LockerCommand& command) {
    // The platform's core names the single-saver lock and the profile's folder after the
    // program's facts.
    static LockerCommand kept = command;
    static ProgramResourceTables tables;
    tables.facts.folderName = kept.names.folder.c_str();
    tables.facts.lockName = kept.names.lockName.c_str();
    tables.facts.programName = kept.names.program.c_str();
    SetProgramResources(tables);
    // No drawing inherits a waiting start's pipe: only the locker says when it holds.
    if (const int fd = LockedReportDescriptor(kept.names.lockedReport); fd >= 0) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (!ClaimSaverInstance()) {
        return 0; // another saver runs: it is the one copy
    }
    XSetErrorHandler(IgnoreXError);
    noAnswerLine = NoAnswerLine(kept.names.program);
    std::signal(SIGALRM, NoAnswer);
    ::alarm(kLongestStartSeconds);
    Display* display = OpenConnection(&connectionLost);
    if (display == nullptr) {
        std::fputs(noAnswerLine.c_str(), stderr);
        return 0;
    }
    XSync(display, False);
    ::alarm(0);
    std::signal(SIGALRM, SIG_DFL);
    if (::pipe2(childPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "%s: cannot watch the drawing\n", kept.names.program.c_str());
        return 1;
    }
    struct sigaction ended {};
    ended.sa_handler = ChildEnded;
    ended.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &ended, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // What a terminal or a session sends by the way never ends the lock: the hang-up of
    // the terminal that started it (a closed window, a dropped remote login), its keys'
    // interrupt, quit and stop, and the user signals that some other program's script may
    // send to every process. SIGTERM, the system's request to end (a shutdown, the end of
    // the session), still ends it: the same user can end it with SIGKILL anyway.
    for (const int ignored :
         {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU}) {
        std::signal(ignored, SIG_IGN);
    }
    int code;
    {
        Locker locker(kept, display); // which closes the display at its end
        code = locker.Run();
    }
    return code;
}
