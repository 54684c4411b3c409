// Moves and clicks the pointer and presses keys on a Wayland desktop through a VNC server
// (wayvnc) on a UNIX socket, as a remote user would: a small RFB 3.8 client, with no
// authentication, that sends only PointerEvent and KeyEvent messages. The Wayland
// end-to-end tests use it where a machine has no input device to emulate.
//   rfb_input SOCKET ACTION...
// where each ACTION is one of
//   move X Y         the pointer to X,Y of the server's output (no button held)
//   click X Y [B]    the pointer to X,Y, then button B (1, left) pressed and released there
//   key KEYSYM       a key (an X keysym in hexadecimal, e.g. ff1b for Escape) down and up
//   sleep MS         a pause
// It prints the size of the server's screen ("WIDTH HEIGHT") once connected.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int connection = -1;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "rfb_input: %s\n", message.c_str());
    std::exit(1);
}

void ReadExactly(void* buffer, size_t length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t got = read(connection, bytes, length);
        if (got <= 0)
            Fail("the server closed the connection");
        bytes += got;
        length -= size_t(got);
    }
}

void WriteAll(const std::vector<unsigned char>& message) {
    size_t done = 0;
    while (done < message.size()) {
        const ssize_t put = write(connection, message.data() + done, message.size() - done);
        if (put <= 0)
            Fail("cannot write to the server");
        done += size_t(put);
    }
}

std::uint32_t ReadU32() {
    unsigned char b[4];
    ReadExactly(b, 4);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

// The RFB 3.8 handshake with the "None" security type, then a shared ClientInit; returns
// the framebuffer's size from the ServerInit.
void Handshake(unsigned& width, unsigned& height) {
    char version[12];
    ReadExactly(version, sizeof version);
    if (std::memcmp(version, "RFB 003.", 8) != 0)
        Fail("the server does not speak RFB");
    const char ours[] = "RFB 003.008\n";
    WriteAll(std::vector<unsigned char>(ours, ours + 12));
    unsigned char count = 0;
    ReadExactly(&count, 1);
    if (count == 0) {
        const std::uint32_t length = ReadU32();
        std::string reason(length < 4096 ? length : 0, '\0');
        ReadExactly(reason.data(), reason.size());
        Fail("the server refused the connection: " + reason);
    }
    std::vector<unsigned char> types(count);
    ReadExactly(types.data(), types.size());
    bool none = false;
    for (unsigned char type : types)
        none = none || type == 1;
    if (!none)
        Fail("the server asks for authentication");
    WriteAll({1});
    if (ReadU32() != 0)
        Fail("the server refused the connection without authentication");
    WriteAll({1}); // shared: other viewers stay connected
    unsigned char init[20];
    ReadExactly(init, sizeof init);
    width = unsigned(init[0]) << 8 | init[1];
    height = unsigned(init[2]) << 8 | init[3];
    const std::uint32_t nameLength = std::uint32_t(init[16]) << 24 | std::uint32_t(init[17]) << 16 |
                                     std::uint32_t(init[18]) << 8 | init[19];
    std::string name(nameLength < 4096 ? nameLength : 0, '\0');
    ReadExactly(name.data(), name.size());
}

void Pointer(unsigned buttons, unsigned x, unsigned y) {
    WriteAll({5, static_cast<unsigned char>(buttons), static_cast<unsigned char>(x >> 8),
              static_cast<unsigned char>(x), static_cast<unsigned char>(y >> 8),
              static_cast<unsigned char>(y)});
}

void Key(bool down, std::uint32_t keysym) {
    WriteAll({4, static_cast<unsigned char>(down), 0, 0, static_cast<unsigned char>(keysym >> 24),
              static_cast<unsigned char>(keysym >> 16), static_cast<unsigned char>(keysym >> 8),
              static_cast<unsigned char>(keysym)});
}

void Pause(long milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A number of the command line, at most `limit`.
unsigned long Number(const char* text, int base, unsigned long limit) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, base);
    if (*text == '\0' || *end != '\0' || *text == '-' || value > limit)
        Fail(std::string("not a number for it: ") + text);
    return value;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rfb_input SOCKET [move X Y | click X Y [B] | key KEYSYM | "
                             "sleep MS]...\n");
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof address.sun_path)
        Fail("the socket's name is too long");
    std::strcpy(address.sun_path, argv[1]);
    connection = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connection < 0 ||
        connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Fail(std::string("cannot connect to ") + argv[1]);
    unsigned width = 0, height = 0;
    Handshake(width, height);
    std::printf("%u %u\n", width, height);
    std::fflush(stdout);

    for (int i = 2; i < argc; ++i) {
        const std::string action = argv[i];
        const int left = argc - i - 1;
        if (action == "move" && left >= 2) {
            Pointer(0, unsigned(Number(argv[i + 1], 10, 65535)),
                    unsigned(Number(argv[i + 2], 10, 65535)));
            i += 2;
        } else if (action == "click" && left >= 2) {
            const unsigned x = unsigned(Number(argv[i + 1], 10, 65535)),
                           y = unsigned(Number(argv[i + 2], 10, 65535));
            unsigned button = 1;
            i += 2;
            if (i + 1 < argc && std::strlen(argv[i + 1]) == 1 && argv[i + 1][0] >= '1' &&
                argv[i + 1][0] <= '8')
                button = unsigned(Number(argv[++i], 10, 8));
            Pointer(0, x, y);
            Pause(50);
            Pointer(1u << (button - 1), x, y);
            Pause(50);
            Pointer(0, x, y);
        } else if (action == "key" && left >= 1) {
            const auto keysym = std::uint32_t(Number(argv[++i], 16, 0xffffffff));
            Key(true, keysym);
            Pause(30);
            Key(false, keysym);
        } else if (action == "sleep" && left >= 1) {
            Pause(long(Number(argv[++i], 10, 600000)));
        } else {
            Fail("unknown or incomplete action: " + action);
        }
    }
    // The server reads the last messages before it sees the connection close.
    Pause(100);
    close(connection);
    return 0;
}
