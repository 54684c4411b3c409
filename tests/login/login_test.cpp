// The login password through PAM (pam_wrapper with pam_matrix, for the user who runs the
// test): the right password, wrong ones with the delay that PAM asks for, a service that
// does not exist, and the profile entry's texts that choose the password.

#include "login/login_password.h"
#include "login/password_source.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr const char* TestPassword = "Corr\xc3\xa9"
                                     "ct horse 42";

class LoginPasswordTest : public testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/plimora-login-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        passdb_ = folder_ + "/passdb";
        // pam_matrix's file: user:password:service, for this process's own user.
        std::ofstream(passdb_) << getpwuid(getuid())->pw_name << ":" << TestPassword
                               << ":plimora\n";
        setenv("PAM_MATRIX_PASSWD", passdb_.c_str(), 1);
    }
    void TearDown() override {
        std::remove(passdb_.c_str());
        rmdir(folder_.c_str());
    }
    std::string folder_, passdb_;
};

TEST_F(LoginPasswordTest, TheRightPasswordIsAcceptedWithoutDelay) {
    const LoginCheck check = CheckLoginPassword(TestPassword);
    EXPECT_EQ(check.right, 1);
    EXPECT_EQ(check.delayMicroseconds, 0u);
}

// Every near miss is wrong, exactly as PAM compares: no case folding, no cut to a length,
// and an empty password never passes. Each failure reports PAM's delay (0.3 s, which
// libpam varies at random) instead of sleeping it.
TEST_F(LoginPasswordTest, WrongPasswordsAreRefusedWithPamsDelay) {
    const std::string right = TestPassword;
    const std::string wrong[] = {"",
                                 "corr\xc3\xa9"
                                 "ct horse 42",
                                 right.substr(0, right.size() - 1),
                                 right + "x",
                                 "Corr\xe9"
                                 "ct horse 42",
                                 "nothing like it"};
    for (const std::string& attempt : wrong) {
        SCOPED_TRACE(attempt);
        const LoginCheck check = CheckLoginPassword(attempt.c_str());
        EXPECT_EQ(check.right, 0);
        EXPECT_GE(check.delayMicroseconds, 300000u / 2);
        EXPECT_LE(check.delayMicroseconds, 300000u * 3 / 2);
    }
    EXPECT_EQ(CheckLoginPassword(nullptr).right, 0);
}

// A service that has no file, and one whose module cannot reach its password file (it
// answers nothing but an error): wrong, with one line of ours, the password not in it.
TEST_F(LoginPasswordTest, AnUnavailableServiceIsAWrongPasswordWithOneLine) {
    const struct {
        const char* service;
        const char* passdb;
    } cases[] = {{"plimora-missing", nullptr}, {"plimora", "/nonexistent/passdb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        setenv("PAM_MATRIX_PASSWD", c.passdb != nullptr ? c.passdb : passdb_.c_str(), 1);
        testing::internal::CaptureStderr();
        const LoginCheck check = CheckLoginPassword(TestPassword, c.service);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(check.right, 0);
        EXPECT_NE(said.find("the login password cannot be checked"), std::string::npos) << said;
        EXPECT_EQ(said.find(TestPassword), std::string::npos);
        // Ours is one line (pam_wrapper adds its own copies of PAM's log).
        size_t lines = 0;
        for (size_t at = said.find("quenva: "); at != std::string::npos;
             at = said.find("quenva: ", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << said;
    }
}

// A password file that names another user: this process's user is not in it, and no
// name from the environment makes it so.
TEST_F(LoginPasswordTest, OnlyTheUserWhoRunsTheSaverIsChecked) {
    std::ofstream(passdb_) << "someone-else:" << TestPassword << ":plimora\n";
    setenv("USER", "someone-else", 1);
    setenv("LOGNAME", "someone-else", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CheckLoginPassword(TestPassword).right, 0);
    testing::internal::GetCapturedStderr();
}

TEST(PasswordSourceTest, EntryTextsChooseThePassword) {
    const struct {
        const char* text;
        PasswordSource source;
    } cases[] = {
        {nullptr, PasswordSource::Saver}, // absent
        {"", PasswordSource::Saver},      // empty
        {"Saver", PasswordSource::Saver},
        {"saver", PasswordSource::Saver},
        {"SAVER", PasswordSource::Saver},
        {"Login", PasswordSource::Login},
        {"login", PasswordSource::Login},
        {"LOGIN", PasswordSource::Login},
        // Anything else is the stricter choice, never the weaker one.
        {"pam", PasswordSource::Login},
        {"0", PasswordSource::Login},
        {"Saverx", PasswordSource::Login},
        {"Save", PasswordSource::Login},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(absent)" : c.text);
        EXPECT_EQ(PasswordSourceOfText(c.text), c.source);
    }
}

} // namespace
