#include "login/login_password.h"

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What the conversation and the delay function share for one check.
struct Conversation {
    const char* password;
    unsigned delayMicroseconds;
};

void FreeReplies(pam_response* replies, int count) {
    for (int i = 0; i < count; ++i) {
        if (replies[i].resp != nullptr) {
            WipeSecret(replies[i].resp, std::strlen(replies[i].resp));
            std::free(replies[i].resp);
        }
    }
    std::free(replies);
}

// Answers every hidden prompt with the typed password, and nothing else: a prompt that
// would show what is typed (a user name, a one-time code) is refused, since the only
// thing the user gave is the password. Informational and error texts need no answer.
int Converse(int count, const pam_message** messages, pam_response** answer, void* data) {
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    const auto* conversation = static_cast<const Conversation*>(data);
    auto* replies = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (replies == nullptr)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF: {
            const size_t length = std::strlen(conversation->password);
            replies[i].resp = static_cast<char*>(std::malloc(length + 1));
            if (replies[i].resp == nullptr) {
                FreeReplies(replies, count);
                return PAM_BUF_ERR;
            }
            std::memcpy(replies[i].resp, conversation->password, length + 1);
            break;
        }
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            break;
        default:
            FreeReplies(replies, count);
            return PAM_CONV_ERR;
        }
    }
    *answer = replies;
    return PAM_SUCCESS;
}

// PAM's delay after a failure, kept for the caller in place of PAM's own sleep.
void KeepDelay(int status, unsigned microseconds, void* data) {
    if (status != PAM_SUCCESS)
        static_cast<Conversation*>(data)->delayMicroseconds = microseconds;
}

void Report(const char* what, pam_handle_t* handle, int status) {
    std::fprintf(stderr, "quenva: the login password cannot be checked: %s (%s)\n", what,
                 handle != nullptr ? pam_strerror(handle, status) : "PAM did not start");
}

} // namespace

LoginCheck CheckLoginPassword(const char* password, const char* service) {
    LoginCheck check;
    // The user who runs the saver, by the process's own identity: never a name that the
    // environment or the profile could give.
    const passwd* user = getpwuid(getuid());
    if (user == nullptr || user->pw_name == nullptr || user->pw_name[0] == '\0') {
        std::fprintf(stderr, "quenva: the login password cannot be checked: this process's "
                             "user has no name\n");
        return check;
    }
    const std::string name = user->pw_name;

    Conversation conversation{password != nullptr ? password : "", 0};
    const pam_conv conv{Converse, &conversation};
    pam_handle_t* handle = nullptr;
    int status = pam_start(service, name.c_str(), &conv, &handle);
    if (status != PAM_SUCCESS) {
        Report("the service does not start", handle, status);
        if (handle != nullptr)
            pam_end(handle, status);
        return check;
    }
    // The delay of a failure is the caller's to wait; without a function of ours PAM
    // would sleep here, with the saver's window unable to draw.
    void (*delay)(int, unsigned, void*) = KeepDelay;
    status = pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(delay));
    if (status == PAM_SUCCESS) {
        // An empty password never unlocks, whatever the service's rules say of accounts
        // without one.
        status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
        if (status == PAM_SUCCESS)
            check.right = 1;
        else if (status != PAM_AUTH_ERR && status != PAM_MAXTRIES)
            Report("the service refused to check it", handle, status);
    } else {
        Report("the service refused its delay function", handle, status);
    }
    check.delayMicroseconds = conversation.delayMicroseconds;
    // pam_end wipes the copy of the password that the modules kept (the authentication
    // token); the conversation's replies were the modules' to wipe and free.
    pam_end(handle, status);
    return check;
}
