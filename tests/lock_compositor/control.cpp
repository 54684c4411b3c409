// The control channel: a UNIX socket (only this user may connect) that takes one command a
// line and answers each with its lines, then "ok" or "error: WHY". The same program is its
// client: `lock_compositor control SOCKET COMMAND...` sends one command and prints the
// answer (exit code 0 on "ok", 1 on an error, 2 when the socket cannot be reached).
#include "compositor.h"

#include "ext-session-lock-v1-server-protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <unordered_set>

namespace lockcomp {
namespace {

// A command's line may not grow past this without a newline: it is not one.
constexpr size_t kLongestLine = 64 * 1024;

// Made by control_connect and freed by drop, which also closes the descriptor it owns. `input`
// keeps the bytes that have arrived but do not yet end in a newline, so a command split over
// several reads is put together before it runs.
struct Connection {
    int fd = -1;
    wl_event_source* source = nullptr;
    std::string input;
};

// The listening state is set by open_control and cleared by close_control; -1 and null mean that
// nothing is listening, which lets close_control be called at any time.
int listen_fd = -1;
wl_event_source* listen_source = nullptr;
std::string socket_path;
// Every accepted connection stays listed until drop erases it; close_control relies on that to end
// those still open.
std::vector<Connection*> connections;

// These words are part of the channel's answers, so a test that compares them depends on their
// spelling. An abandoned session reads "locked-without-client", since it is still locked.
const char* session_text() {
    switch (compositor->session) {
    case Session::Unlocked:
        return "unlocked";
    case Session::Locking:
        return "locking";
    case Session::Locked:
        return "locked";
    case Session::Abandoned:
        return "locked-without-client";
    }
    return "?";
}

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Writes a snapshot with one fact a line, each line led by a fixed word that a test can look for.
// It only reads the compositor's state, so asking for it changes nothing.
void state_lines(std::ostream& out) {
    out << "session " << session_text() << "\n";
    // The owner may be null even while the session is locked (abandoned), so the session line and
    // this one have to be read together.
    if (compositor->owner != nullptr) {
        pid_t pid = 0;
        wl_client_get_credentials(compositor->owner->client, &pid, nullptr, nullptr);
        out << "lock client " << pid << (compositor->owner->lockedSent ? " locked" : " waiting")
            << "\n";
    } else {
        out << "lock client none\n";
    }
    for (auto& output : compositor->outputs) {
        if (output->removed)
            continue;
        out << "output " << output->name << " " << size_text(output->width, output->height)
            << " scale " << output->scale << " at " << output->x << ",0 lock-surface ";
        // Looks through the owner's own list instead of asking shown_lock_surface, so a lock
        // surface is reported even while it has no buffer. Should two name the same output, the
        // later one in the list is reported.
        const LockSurface* found = nullptr;
        if (compositor->owner != nullptr)
            for (const LockSurface* lock_surface : compositor->owner->surfaces)
                if (lock_surface->output == output.get())
                    found = lock_surface;
        if (found == nullptr) {
            out << "none\n";
            continue;
        }
        // The lock surface's record can outlive its wl_surface, whose destruction sets this
        // pointer to null, so it is checked before the buffer and the commit count are read.
        const Surface* surface = found->surface;
        // The first size is the one last sent in a configure, the second the committed one in
        // logical units. A 3840x2160 buffer at scale 2 is printed as 1920x1080, and
        // lock_surface_fits decides between "fits" and "wrong-size".
        out << size_text(found->sentWidth, found->sentHeight) << " buffer ";
        if (surface == nullptr || !surface->hasBuffer)
            out << "none no-buffer";
        else
            out << size_text(surface->width(), surface->height())
                << (lock_surface_fits(found) ? " fits" : " wrong-size");
        out << " commits " << (surface != nullptr ? surface->commits : 0) << "\n";
    }
    out << "keyboard " << keyboard_focus_text() << "\n";
    const Seat& seat = compositor->seat;
    // Indexed by the value of Seat::Cursor, so the order must follow Default, Surface, Hidden; a
    // value added to the enumeration needs a word here too.
    static const char* const cursors[] = {"default", "client", "hidden"};
    out << "pointer "
        << (seat.pointerOutput != nullptr ? seat.pointerOutput->name : std::string("none")) << " "
        << seat.pointerX << " " << seat.pointerY << " on " << pointer_focus_text() << " cursor "
        << cursors[static_cast<int>(seat.cursor)] << "\n";
    // Popups share the views list with toplevels, so only the toplevels are counted as windows.
    size_t windows = 0;
    for (const XdgSurface* view : compositor->views)
        windows += view->role == Role::Toplevel ? 1 : 0;
    out << "windows " << windows << "\n";
    for (const std::string& line : compositor->breaches)
        out << "breach " << line << "\n";
}

// What a test asks of a picture: its size, how many colours it has, how many pixels of the
// background and of the lock colour, and a hash that changes when any pixel does.
void look_line(const Output& output, std::ostream& out) {
    // The output is composed anew for each call, so the figures describe the state at this moment
    // and not the last frame a client was told of.
    const std::vector<uint32_t> pixels = compose(output);
    std::unordered_set<uint32_t> colours;
    size_t background = 0, lock_colour = 0;
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t pixel : pixels) {
        colours.insert(pixel);
        // The comparison is with the whole pixel, so a colour that is off by one in one channel
        // does not count as background or lock colour.
        background += pixel == compositor->options.background ? 1 : 0;
        lock_colour += pixel == compositor->options.lockColour ? 1 : 0;
        // The multiplier is odd, so each step maps different hashes to different hashes modulo
        // 2^64: two pictures of one size that differ in a single pixel always get different
        // values. With more differing pixels a collision is possible, though unlikely. The order
        // of the pixels matters too.
        hash = (hash ^ pixel) * 1099511628211ull;
    }
    // Sixteen hexadecimal digits for 64 bits, and the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    out << "look " << size_text(output.width, output.height) << " colours " << colours.size()
        << " background " << background << " lock-colour " << lock_colour << " hash " << hex
        << "\n";
}

// Every surface shown now, output by output, bottom to top.
void surface_lines(std::ostream& out) {
    // Indexed by the value of Role, so the order must stay that of the enumeration in
    // compositor.h.
    static const char* const roles[] = {"none",       "toplevel", "popup",
                                        "subsurface", "lock",     "cursor"};
    for (auto& output : compositor->outputs) {
        for (const Placed& placed : placed_surfaces(*output)) {
            const Surface* surface = placed.surface;
            pid_t pid = 0;
            // The process id comes from the client's socket, so a test can tell which of several
            // clients a surface belongs to without that client's help.
            wl_client_get_credentials(wl_resource_get_client(surface->resource), &pid, nullptr,
                                      nullptr);
            out << "surface " << output->name << " " << placed.x << "," << placed.y << " "
                << size_text(surface->width(), surface->height()) << " "
                << roles[static_cast<int>(surface->role)] << " client " << pid << " commits "
                << surface->commits << "\n";
        }
    }
}

// Takes the word only if strtod used all of it: "12.5" passes, "12px" stops at the "p" and fails.
// The comparison of the value with itself is false for NaN alone, which strtod would otherwise
// accept from the word "nan".
bool parse_number(const std::string& word, double* value) {
    char* end = nullptr;
    *value = std::strtod(word.c_str(), &end);
    return !word.empty() && end != nullptr && *end == 0 && *value == *value;
}

// Runs one command; its answer lines go to OUT.
bool run(const std::string& line, std::ostream& out, std::string* error) {
    // Splitting at white space makes runs of spaces count as one, which suits every command but
    // `type`; that one goes back to the raw line.
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::vector<std::string> args;
    for (std::string word; words >> word;)
        args.push_back(word);
    // Checks the number of words after the command and fills in the error itself, so a caller only
    // has to return false. It must come before any args[i] that may not exist.
    auto arity = [&](size_t least, size_t most) {
        if (args.size() >= least && args.size() <= most)
            return true;
        *error = "wrong number of words for " + command + " (see help)";
        return false;
    };
    if (command == "state" || command == "breaches") {
        if (!arity(0, 0))
            return false;
        if (command == "state") {
            state_lines(out);
        } else {
            // The same breaches as in `state`, but without the leading "breach " word.
            for (const std::string& breach_line : compositor->breaches)
                out << breach_line << "\n";
        }
        return true;
    }
    if (command == "key") {
        // The && chain keeps the order: args[0] is read only once arity has passed, and the answer
        // is written only if the key was sent. The comma expression writes the line and yields
        // true. The focus named is the one after the key has been handled.
        return arity(1, 2) && send_key(args[0], args.size() > 1 ? args[1] : "tap", error) &&
               (out << "to " << keyboard_focus_text() << "\n", true);
    }
    if (command == "type") {
        // The text is cut from the raw line so that its inner spaces survive. Only white space can
        // precede the command word, so the first "type" found is the command. For "type a  b" the
        // word ends at 4 and the text starts at 5, giving "a  b" with both spaces; "type" alone
        // gives an empty text.
        const size_t at = line.find("type") + 4;
        const std::string text = at < line.size() ? line.substr(at + 1) : std::string();
        return type_text(text, error) && (out << "to " << keyboard_focus_text() << "\n", true);
    }
    if (command == "pointer") {
        double x = 0, y = 0;
        if (!arity(3, 3))
            return false;
        if (!parse_number(args[1], &x) || !parse_number(args[2], &y)) {
            *error = "pointer OUTPUT X Y takes numbers";
            return false;
        }
        // The pointer's focus is read after the move, so the answer names what now lies under the
        // new position.
        return move_pointer(args[0], x, y, error) &&
               (out << "on " << pointer_focus_text() << "\n", true);
    }
    if (command == "button") {
        // Both words may be left out: the button is then "left" and the action "click".
        return arity(0, 2) &&
               press_button(args.empty() ? "left" : args[0], args.size() > 1 ? args[1] : "click",
                            error) &&
               (out << "on " << pointer_focus_text() << "\n", true);
    }
    if (command == "scroll") {
        double amount = 0;
        // This message also replaces the one from arity, so a missing word and a bad number give
        // the same error.
        if (!arity(1, 1) || !parse_number(args[0], &amount)) {
            *error = "scroll AMOUNT takes a number";
            return false;
        }
        return scroll(amount, error);
    }
    if (command == "keymap") {
        return arity(1, 1) && resend_keymap(args[0], error);
    }
    if (command == "repeat") {
        if (!arity(2, 2))
            return false;
        char* end1 = nullptr;
        char* end2 = nullptr;
        const long long rate = std::strtoll(args[0].c_str(), &end1, 10);
        const long long delay = std::strtoll(args[1].c_str(), &end2, 10);
        if (*end1 != '\0' || *end2 != '\0' || args[0].empty() || args[1].empty()) {
            *error = "repeat RATE DELAY takes two whole numbers";
            return false;
        }
        send_repeat(int32_t(rate), int32_t(delay));
        return true;
    }
    if (command == "finish") {
        // The compositor's policy ends the lock that holds the session: `finished` goes out,
        // and the client is to answer with the request that fits (unlock_and_destroy once
        // locked).
        if (!arity(0, 0))
            return false;
        SessionLock* lock = compositor->owner;
        // `finished` is sent at most once for a lock, whether or not `locked` went out before; a
        // second `finish` on the same lock is answered with an error.
        if (lock == nullptr || lock->finishedSent) {
            *error = "no lock to finish";
            return false;
        }
        lock->finishedSent = true;
        ext_session_lock_v1_send_finished(lock->resource);
        return true;
    }
    if (command == "add-output") {
        if (!arity(1, 1))
            return false;
        Output* output = add_output(args[0], error);
        // The name is made by add_output, so the answer is how a test learns what to call the new
        // output in later commands.
        if (output != nullptr)
            out << output->name << "\n";
        return output != nullptr;
    }
    if (command == "remove-output") {
        if (!arity(1, 1))
            return false;
        if (!remove_output(args[0])) {
            *error = "no output \"" + args[0] + "\"";
            return false;
        }
        return true;
    }
    if (command == "resize-output") {
        return arity(2, 2) && resize_output(args[0], args[1], error);
    }
    if (command == "dump") {
        if (!arity(2, 2))
            return false;
        // find_output passes over removed outputs, so a dump of one fails like a dump of a name
        // that never existed.
        const Output* output = find_output(args[0]);
        if (output == nullptr) {
            *error = "no output \"" + args[0] + "\"";
            return false;
        }
        return write_ppm(args[1], *output, error);
    }
    if (command == "surfaces") {
        if (!arity(0, 0))
            return false;
        surface_lines(out);
        return true;
    }
    if (command == "look") {
        if (!arity(1, 1))
            return false;
        const Output* output = find_output(args[0]);
        if (output == nullptr) {
            *error = "no output \"" + args[0] + "\"";
            return false;
        }
        look_line(*output, out);
        return true;
    }
    if (command == "help") {
        out << "state | breaches | key KEY [tap|press|release] | type TEXT\n"
               "pointer OUTPUT X Y | button [left|right|middle] [click|press|release]\n"
               "scroll AMOUNT | add-output WxH[@SCALE] | remove-output OUTPUT\n"
               "resize-output OUTPUT WxH[@SCALE] | finish\n"
               "keymap garbage|good | repeat RATE DELAY\n"
               "dump OUTPUT FILE.ppm | look OUTPUT | surfaces\n";
        return true;
    }
    *error = "no command \"" + command + "\" (see help)";
    return false;
}

// send may take only part of the text, so the loop goes on from `done` until all of it is out.
// MSG_NOSIGNAL turns a peer that has hung up into an error return; without it the SIGPIPE would by
// default end the whole compositor.
bool write_all(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Ends a connection from any state, also from inside its own event callback, since libwayland puts
// off freeing a removed source. The source goes before the descriptor is closed, and the caller
// must not touch the connection afterwards.
void drop(Connection* connection) {
    wl_event_source_remove(connection->source);
    close(connection->fd);
    connections.erase(std::remove(connections.begin(), connections.end(), connection),
                      connections.end());
    delete connection;
}

// Called by the event loop when bytes have arrived or the peer has hung up. It reads one chunk,
// answers every complete line in it in order, and keeps the rest for the next call. Commands run
// on the event loop's thread, so nothing else changes the compositor's state while one runs.
int connection_readable(int fd, uint32_t mask, void* data) {
    auto* connection = static_cast<Connection*>(data);
    char chunk[4096];
    // A hang-up without readable data counts as the end of the stream: n is 0, and the connection
    // is dropped at the bottom.
    const ssize_t n = (mask & WL_EVENT_READABLE) ? read(fd, chunk, sizeof chunk) : 0;
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    if (n > 0)
        connection->input.append(chunk, static_cast<size_t>(n));
    // One chunk may hold several commands or part of one: "state\nlo" runs `state` and leaves "lo"
    // waiting for the rest. The line is erased before it runs, so it cannot run twice.
    for (size_t end; (end = connection->input.find('\n')) != std::string::npos;) {
        const std::string line = connection->input.substr(0, end);
        connection->input.erase(0, end + 1);
        std::ostringstream out;
        std::string error;
        const bool ok = run(line, out, &error);
        // What the command did reaches the clients before the answer does.
        wl_display_flush_clients(compositor->display);
        if (!write_all(fd, out.str() + (ok ? "ok\n" : "error: " + error + "\n"))) {
            // The connection is freed here, so the loop must not look at its input again.
            drop(connection);
            return 0;
        }
    }
    // Measured after the complete lines have been taken out, so only an unfinished line counts
    // towards the limit, not many short commands sent at once.
    if (connection->input.size() > kLongestLine) {
        write_all(fd, "error: a line longer than 64 KiB\n");
        drop(connection);
        return 0;
    }
    // Dropped only now, so that commands which arrived before the peer closed its side have been
    // run.
    if (n <= 0)
        drop(connection);
    return 0;
}

int control_connect(int fd, uint32_t, void*) {
    const int accepted = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0)
        return 0;
    // The channel types keys into the locked session: only this user's programs may use
    // it, whatever the socket's folder allows.
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies the peer's user id, so the client cannot choose it. A failed query is
    // treated like a foreign user: the connection is closed before anything is read from it.
    if (getsockopt(accepted, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != geteuid()) {
        close(accepted);
        return 0;
    }
    auto* connection = new Connection;
    connection->fd = accepted;
    connection->source = wl_event_loop_add_fd(compositor->loop, accepted, WL_EVENT_READABLE,
                                              connection_readable, connection);
    connections.push_back(connection);
    return 0;
}

bool socket_address(const std::string& path, sockaddr_un* address, std::string* error) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    // The path needs room for its terminating null, so a path as long as sun_path is refused too:
    // with Linux's 108 bytes the longest that fits has 107.
    if (path.empty() || path.size() >= sizeof address->sun_path) {
        *error = "the control socket's path is empty or too long: " + path;
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

// Call it once compositor->loop exists, since the listening socket is watched from there. An
// existing path is replaced only if it is itself a socket; a regular file is left alone and
// reported.
bool open_control(const std::string& path, std::string* error) {
    sockaddr_un address;
    if (!socket_address(path, &address, error))
        return false;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at this path counts as no socket, even if
    // it points to one.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            *error = path + " exists and is no socket";
            return false;
        }
        // A socket left behind by a compositor that was killed.
        unlink(path.c_str());
    }
    listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind creates the socket's file with the permissions the umask leaves, so the mask is
    // narrowed just around it: the file is closed to group and others from the moment it exists.
    // The old mask is restored on success and failure alike.
    const mode_t old_mask = umask(0077);
    const bool bound =
        listen_fd >= 0 &&
        bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(old_mask);
    if (!bound || listen(listen_fd, 8) != 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        return false;
    }
    socket_path = path;
    listen_source = wl_event_loop_add_fd(compositor->loop, listen_fd, WL_EVENT_READABLE,
                                         control_connect, nullptr);
    return true;
}

void close_control() {
    // drop takes the connection out of the list, which is what ends this loop.
    while (!connections.empty())
        drop(connections.back());
    if (listen_source != nullptr)
        wl_event_source_remove(listen_source);
    if (listen_fd >= 0) {
        close(listen_fd);
        unlink(socket_path.c_str());
    }
    // Back to the initial values, so that a second call finds nothing left to close.
    listen_source = nullptr;
    listen_fd = -1;
}

// The client's side, run in a process of its own, without a compositor. Besides an unreachable
// socket, an answer that breaks off also gives 2, so that 1 means the compositor did answer, with
// an error.
int run_control_client(const std::string& path, const std::string& line) {
    sockaddr_un address;
    std::string error;
    if (!socket_address(path, &address, &error)) {
        std::fprintf(stderr, "lock_compositor: %s\n", error.c_str());
        return 2;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "lock_compositor: cannot reach %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 2;
    }
    if (!write_all(fd, line + "\n")) {
        close(fd);
        return 2;
    }
    std::string answer;
    char chunk[4096];
    // The answer ends with its "ok" or "error:" line.
    for (;;) {
        // Finds the newline before the last line by starting the search just short of the final
        // one. For "a\nok\n" (5 characters) it starts at 3, finds the newline at 1, and the tail
        // is "ok\n". An answer whose last line is unfinished gives an empty tail, so reading goes
        // on.
        const size_t last = answer.rfind('\n', answer.size() >= 2 ? answer.size() - 2 : 0);
        const std::string tail = answer.empty() || answer.back() != '\n'
                                     ? std::string()
                                     : answer.substr(last == std::string::npos ? 0 : last + 1);
        if (tail == "ok\n" || tail.rfind("error: ", 0) == 0)
            break;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::fprintf(stderr, "lock_compositor: the compositor ended before it answered\n");
            close(fd);
            return 2;
        }
        answer.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    // The loop ends only on a complete last line of at least three characters, so size() - 2
    // cannot wrap around.
    const size_t last = answer.rfind('\n', answer.size() - 2);
    const std::string body = last == std::string::npos ? std::string() : answer.substr(0, last + 1);
    const std::string tail = answer.substr(last == std::string::npos ? 0 : last + 1);
    // The lines before the verdict go to standard output even when the command failed; the error
    // itself goes to standard error.
    std::fputs(body.c_str(), stdout);
    if (tail != "ok\n") {
        std::fputs(("lock_compositor: " + tail).c_str(), stderr);
        return 1;
    }
    return 0;
}

} // namespace lockcomp
