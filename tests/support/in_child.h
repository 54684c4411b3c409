// A job run in a child process of the test, for what must not touch the test's own
// process: the rights of an unprivileged user, a limit on the size of files.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The user "nobody", whom a test that runs as the superuser becomes to be bound by the
// file permissions.
constexpr uid_t kNobodyId = 65534;

struct ChildBounds {
    bool unprivileged = false; // as nobody where the tests run as the superuser
    rlim_t sizeLimit = 0;      // bytes a file may hold, its signal ignored; 0: no limit
};

// Answers what `job` answered in the child; a child that could not take its bounds or
// did not end by itself fails the test.
inline std::string InChild(const ChildBounds& bounds, const std::function<std::string()>& job) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (bounds.unprivileged && geteuid() == 0 &&
            (setgid(kNobodyId) != 0 || setuid(kNobodyId) != 0))
            _exit(3);
        if (bounds.sizeLimit != 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{bounds.sizeLimit, bounds.sizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(4);
        }
        const std::string answer = job();
        [[maybe_unused]] const ssize_t n = write(out[1], answer.data(), answer.size());
        _exit(0);
    }
    close(out[1]);
    std::string answer;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    return answer;
}
