/*
 * Drives the screen locker's parts one at a time: the command line that carries its names and
 * drawing program, the password check against a profile file, the packets between locker and
 * drawing, and the start of the drawing as a child process. The password tests share a fixture
 * that points the profile code at a temporary file and takes that override off again. The link
 * tests use a socket pair within this process, while the drawing tests run real shell commands and
 * read the marks these leave in /tmp. Signal dispositions and environment variables belong to the
 * whole process, so the tests that change them also put them back.
 */
#include "locker/drawing.h"
#include "locker/locker.h"
#include "login/saver_password.h"
#include "platform/locker_link.h"
#include "platform/profile.h"
#include "platform/resource_tables.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The names are given by position, so their order has to follow LockerNames. Only the last one is
// empty, which is what the round trip expects to find in lockedReport.
LockerCommand FullCommand() {
    LockerCommand command;
    command.names = {"plimora",
                     "quenva-saver",
                     "quenva",
                     "control.ini",
                     "ScreenSaver",
                     "Password",
                     "PWProtected",
                     "ScreenSaver.Tresk",
                     "Tresk",
                     "text",
                     "Password:",
                     "Incorrect password",
                     ""};
    // Four words, and RefusesLinesThatAreNone cuts exactly four from the end of the written line;
    // a change here needs the same change there. The words with a slash or dash in front also show
    // that the drawing's own options come through unread.
    command.drawing = {"/usr/bin/quenva", "/s", "-x-reps", "4"};
    return command;
}

TEST(LockerCommandTest, ReadsBackWhatItWrites) {
    const LockerCommand written = FullCommand();
    LockerCommand read;
    std::string why;
    ASSERT_TRUE(ReadLockerCommand(LockerCommandWords(written), &read, &why)) << why;
    EXPECT_EQ(read.names.section, "ScreenSaver.Tresk");
    EXPECT_EQ(read.names.wrongText, "Incorrect password");
    EXPECT_EQ(read.drawing, written.drawing);
    EXPECT_EQ(read.names.lockedReport, "");
    // The same member filled instead of empty, read into the command that still holds the first
    // result, so an old value that stayed behind would show.
    LockerCommand waited = FullCommand();
    waited.names.lockedReport = "5";
    ASSERT_TRUE(ReadLockerCommand(LockerCommandWords(waited), &read, &why)) << why;
    EXPECT_EQ(read.names.lockedReport, "5");
}

TEST(LockerCommandTest, RefusesLinesThatAreNone) {
    const std::vector<std::string> full = LockerCommandWords(FullCommand());
    struct Case {
        const char* what;
        std::vector<std::string> words;
        const char* reason;
    };
    // Drops the drawing's four words and leaves "--" as the last word.
    std::vector<std::string> noDrawing(full.begin(), full.end() - 4);
    std::vector<std::string> noSeparator(full);
    // Without the separator the reader goes on looking for name=value words and meets
    // "/usr/bin/quenva", which has no equals sign.
    std::erase(noSeparator, std::string("--"));
    std::vector<std::string> unknown(full);
    // Put at the front because words behind "--" belong to the drawing and would not be looked up
    // as names.
    unknown.insert(unknown.begin(), "colour=red");
    std::vector<std::string> noSection(full);
    // The spelling must match the written word exactly: if it did not, nothing would be erased,
    // the line would be read as complete and the case would fail.
    std::erase(noSection, std::string("section=ScreenSaver.Tresk"));
    std::vector<std::string> bare(full);
    bare.insert(bare.begin(), "folder");
    const Case cases[] = {
        {"nothing", {}, "no drawing program"},
        {"no drawing after --", noDrawing, "no drawing program"},
        {"no --", noSeparator, "is not a word"},
        {"an unknown name", unknown, "\"colour=red\""},
        {"a name missing", noSection, "no section="},
        {"a word without =", bare, "\"folder\""},
    };
    for (const Case& c : cases) {
        LockerCommand command;
        std::string why;
        EXPECT_FALSE(ReadLockerCommand(c.words, &command, &why)) << c.what;
        // Each refusal must also give its own reason, so a line that is turned down for some other
        // fault does not pass as the case meant here.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

class LockerPasswordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array, and
        // folder_ is copied from it only afterwards.
        char folder[] = "/tmp/locker-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        profile_ = folder_ + "/control.ini";
        // No file exists at this path until a test calls Write. The pointer stays good up to
        // TearDown, since profile_ does not change in between.
        SetProfileFileOverride(profile_.c_str());
        names_ = FullCommand().names;
    }
    void TearDown() override {
        SetProfileFileOverride(nullptr);
        // The file goes first because rmdir removes only an empty folder.
        std::remove(profile_.c_str());
        ::rmdir(folder_.c_str());
    }
    // Opening truncates the file, so each call replaces the whole profile. The temporary stream
    // closes at the end of the statement, which puts the text on disk before the next read.
    void Write(const std::string& text) { std::ofstream(profile_) << text; }
    // Gives the text that a profile holds for this password. The encoding happens in place, on a
    // zeroed buffer into which at most PasswordLength characters are copied; the returned string
    // ends at the first zero byte.
    std::string Stored(const char* password) {
        char encoded[PasswordBufferSize] = {};
        std::strncpy(encoded, password, PasswordLength);
        EncodePassword(encoded);
        return encoded;
    }

    std::string folder_, profile_;
    LockerNames names_;
};

TEST_F(LockerPasswordTest, ChecksTheSaversOwnPasswordOfTheProfile) {
    // The flag and the password stand in different sections, both named by names_: the flag in the
    // saver's own, the password in the general one.
    Write("[ScreenSaver.Tresk]\nPWProtected=1\n[ScreenSaver]\nPassword=" + Stored("secret") + "\n");
    EXPECT_TRUE(ProtectionOn(names_));
    EXPECT_EQ(LongestPassword(names_), PasswordLength);
    // Starts at a value other than 0, so the 0 expected below can only have been written by the
    // check.
    unsigned delay = 7;
    EXPECT_TRUE(PasswordIsRight(names_, "secret", &delay));
    EXPECT_EQ(delay, 0u);
    EXPECT_TRUE(PasswordIsRight(names_, "SeCrEt", &delay)); // case-blind, as stored
    // Empty, one letter short, one letter long and wholly different: neither a matching beginning
    // nor a longer text around the password is enough.
    for (const char* wrong : {"", "secre", "secrets", "wrong"}) {
        EXPECT_FALSE(PasswordIsRight(names_, wrong, &delay)) << wrong;
    }
}

TEST_F(LockerPasswordTest, ReadsTheProfileAnewAndTakesBadEntriesSafely) {
    Write("[ScreenSaver.Tresk]\nPWProtected=0\n");
    EXPECT_FALSE(ProtectionOn(names_));
    Write("[ScreenSaver.Tresk]\nPWProtected=yes please\n");
    EXPECT_FALSE(ProtectionOn(names_)); // letters read as 0, as the saver reads them
    // A hand-written source that means something else than the default asks for the login
    // password, never the weaker one.
    Write("[ScreenSaver.Tresk]\nPWProtected=1\nPasswordSource=Lgoin\n[ScreenSaver]\nPassword=" +
          Stored("secret") + "\n");
    EXPECT_TRUE(ProtectionOn(names_));
    // The choice of password is seen through its length limit alone, so no login password has to
    // be checked here.
    EXPECT_EQ(LongestPassword(names_), LoginPasswordLength);
}

TEST(LockerLinkTest, PacketsThatAreNoMessageAreRefused) {
    int pair[2];
    // SOCK_SEQPACKET keeps packet borders: one receive takes one whole send, which is what lets a
    // wrong size be noticed at all.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    LockerMessage sent;
    sent.kind = LockerKind::Check;
    std::memcpy(sent.text, "secret", 6);
    sent.length = 6;
    ASSERT_TRUE(SendLockerMessage(pair[0], sent));
    LockerMessage got;
    ASSERT_EQ(ReceiveLockerMessage(pair[1], &got), 1);
    EXPECT_STREQ(got.text, "secret");
    // A short packet, and one whose length claims more than the text holds.
    const char shortPacket[3] = {'P', 0, 0};
    ASSERT_EQ(::send(pair[0], shortPacket, sizeof shortPacket, 0), 3);
    EXPECT_EQ(ReceiveLockerMessage(pair[1], &got), -1);
    LockerMessage lying = sent;
    // The packet has the right size and only its length field is out of range, so the size check
    // cannot be what refuses it. Sending succeeds, so the receiver has to be the one that looks.
    lying.length = LockerTextLength + 1;
    ASSERT_TRUE(SendLockerMessage(pair[0], lying));
    EXPECT_EQ(ReceiveLockerMessage(pair[1], &got), -1);
    EXPECT_EQ(got.length, 0);
    // A packet longer than a message, whatever its first bytes hold.
    std::vector<char> longPacket(sizeof sent + 16, 0);
    // The first bytes are a valid message, so only the surplus of 16 can refuse it. A plain
    // receive into a buffer of message size would cut the packet and report exactly the expected
    // count.
    std::memcpy(longPacket.data(), &sent, sizeof sent);
    ASSERT_EQ(::send(pair[0], longPacket.data(), longPacket.size(), 0), ssize_t(longPacket.size()));
    EXPECT_EQ(ReceiveLockerMessage(pair[1], &got), -1);
    EXPECT_EQ(got.length, 0);
    // What was read of a refused packet is wiped whole: a key's code and state say what
    // was typed as plainly as a text.
    LockerMessage key;
    key.kind = LockerKind::Key;
    key.press = 1;
    key.code = 38;
    key.state = 0x11;
    key.time = 4242;
    std::memcpy(longPacket.data(), &key, sizeof key);
    ASSERT_EQ(::send(pair[0], longPacket.data(), longPacket.size(), 0), ssize_t(longPacket.size()));
    EXPECT_EQ(ReceiveLockerMessage(pair[1], &got), -1);
    const std::vector<char> none(sizeof got, 0);
    // Compares the whole object, kind and padding included, so clearing only the text and its
    // length would not pass.
    EXPECT_EQ(std::memcmp(&got, none.data(), sizeof got), 0);
    // Nothing more to read, then the other end gone.
    EXPECT_EQ(ReceiveLockerMessage(pair[1], &got), -1);
    ::close(pair[0]);
    // An open link with nothing waiting gave -1 without blocking; a closed one gives 0, so a
    // caller can tell the two apart.
    EXPECT_EQ(ReceiveLockerMessage(pair[1], &got), 0);
    ::close(pair[1]);
}

TEST(LockerDrawingTest, StartsAtMostFiveTimesAMinute) {
    Drawing drawing;
    std::string why;
    // Stop follows each start, so the sixth is refused for the number of starts and not because a
    // program still runs. Stopping does not give a start back.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(drawing.Start({"/bin/sh", "-c", "exit 0"}, 0x200006, &why)) << why;
        drawing.Stop();
    }
    EXPECT_FALSE(drawing.Start({"/bin/sh", "-c", "exit 0"}, 0x200006, &why));
    EXPECT_NE(why.find("5 times within a minute"), std::string::npos) << why;
    EXPECT_FALSE(drawing.Running());
}

TEST(LockerDrawingTest, AProgramThatCannotStartSaysWhy) {
    Drawing drawing;
    std::string why;
    // The child's failure to execute the program has to come back as the result of Start itself,
    // with the system's reason in the text.
    EXPECT_FALSE(drawing.Start({"/nonexistent/drawing", "/s"}, 1, &why));
    EXPECT_EQ(why, "cannot start /nonexistent/drawing: No such file or directory");
    EXPECT_FALSE(drawing.Running());
}

TEST(LockerDrawingTest, TheDrawingFindsItsLinkAndItsEndIsSeen) {
    Drawing drawing;
    std::string why;
    // The child checks its environment and its descriptor 3, and leaves a mark if they
    // are the link's.
    const std::string mark = "/tmp/locker-test-link-" + std::to_string(::getpid());
    // A mark left by an earlier process with the same number would let the test pass without the
    // child having written it.
    std::remove(mark.c_str());
    // The number 0x2a has to arrive as the text "0x2a". The shell creates the mark only if all
    // three conditions before it hold.
    ASSERT_TRUE(drawing.Start({"/bin/sh", "-c",
                               "[ \"$PLIMORA_LOCKER_COVER\" = 0x2a ] && "
                               "[ \"$PLIMORA_LOCKER_SOCKET\" = 3 ] && [ -S /dev/fd/3 ] && "
                               ": > " +
                                   mark},
                              0x2a, &why))
        << why;
    EXPECT_TRUE(drawing.Running());
    // Waits at most 500 times 10 ms, about 5 seconds. If the program has not ended by then, the
    // check of Running below fails, so the loop needs none of its own.
    for (int i = 0; i < 500 && !drawing.Ended(); ++i) {
        ::usleep(10000);
    }
    EXPECT_FALSE(drawing.Running());
    EXPECT_FALSE(drawing.Stalled());
    EXPECT_EQ(::access(mark.c_str(), F_OK), 0) << "the drawing did not find its link";
    std::remove(mark.c_str());
}

// The drawing's side: the link that it finds is its own, closed in any program that it
// starts (which would otherwise read the keys typed at the locked screen).
TEST(LockerLinkTest, TheDrawingsLinkClosesAtExec) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    // Makes sure that the flag is clear at first, so that finding it set below is the work of the
    // calls in between.
    ASSERT_EQ(::fcntl(pair[1], F_GETFD) & FD_CLOEXEC, 0);
    ::setenv(LockerSocketVariable, std::to_string(pair[1]).c_str(), 1);
    ::setenv(LockerCoverVariable, "0x2a", 1);
    ASSERT_TRUE(DrawingForLocker());
    EXPECT_EQ(LockerSocket(), pair[1]);
    // The same hexadecimal form that Drawing::Start gives its child, read back as a number.
    EXPECT_EQ(LockerCover(), 0x2aUL);
    EXPECT_NE(::fcntl(pair[1], F_GETFD) & FD_CLOEXEC, 0);
    ::unsetenv(LockerSocketVariable);
    ::unsetenv(LockerCoverVariable);
    ::close(pair[0]);
    ::close(pair[1]);
}

// What the locker ignores (a terminal's hang-up, the user signals) the drawing takes as
// any program does.
TEST(LockerDrawingTest, TheDrawingTakesSignalsAsByDefault) {
    const std::vector<int> ignored = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,
                                      SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU};
    for (const int number : ignored) {
        // An ignored signal stays ignored across exec, unlike one with a handler, so the child
        // would inherit these unless Start sets them back.
        std::signal(number, SIG_IGN);
    }
    const std::string mark = "/tmp/locker-test-signals-" + std::to_string(::getpid());
    std::remove(mark.c_str());
    Drawing drawing;
    std::string why;
    // awk reads /proc/self/status, so it reports its own mask of ignored signals, as any program
    // started this way would find it.
    ASSERT_TRUE(drawing.Start(
        {"/bin/sh", "-c", "exec awk '/^SigIgn:/ { print $2 }' /proc/self/status > " + mark}, 1,
        &why))
        << why;
    for (int i = 0; i < 500 && !drawing.Ended(); ++i) {
        ::usleep(10000);
    }
    // Done before the next ASSERT can leave the test, so that a missing mark does not leave the
    // test process ignoring these signals.
    for (const int number : ignored) {
        std::signal(number, SIG_DFL);
    }
    std::ifstream file(mark);
    std::string hex;
    ASSERT_TRUE(std::getline(file, hex)) << "the drawing wrote no mark";
    const unsigned long long mask = std::stoull(hex, nullptr, 16);
    for (const int number : ignored) {
        // Signal n is bit n - 1 of the mask: SIGHUP, 1, is 0x1 and SIGINT, 2, is 0x2, so a mask of
        // 3 would mean that both are ignored.
        EXPECT_EQ(mask & (1ULL << (number - 1)), 0ULL) << "the drawing ignores signal " << number;
    }
    std::remove(mark.c_str());
}

} // namespace
