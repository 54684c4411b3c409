/*
 * Picks the unlocking password by one comparison of the entry's text.
 */
#include "login/password_source.h"

#include <strings.h>

PasswordSource PasswordSourceOfText(const char* text) {
    // Null is tested first because the other tests read the text.
    if (text == nullptr || text[0] == '\0' || strcasecmp(text, "Saver") == 0)
        return PasswordSource::Saver;
    return PasswordSource::Login;
}
