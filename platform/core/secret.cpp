#include "platform/secret.h"

#include <cstring>

void WipeSecret(void* bytes, unsigned long size) {
    if (bytes != nullptr && size != 0) {
        explicit_bzero(bytes, size);
    }
}

void WipeSecret(std::string& text) {
    // Within the text's size every byte may be written: the spare capacity joins it first.
    text.resize(text.capacity());
    WipeSecret(text.data(), text.size());
    text.clear();
}
