// Wiping memory that held a secret: a typed password, or the keys typed into the prompt
// on their way to it. Once such a copy has been used, its bytes are overwritten in a way
// that the compiler cannot drop, so that no freed block, stack frame or kept record goes
// on holding them.
#pragma once

#include <string>

// Wipes `size` bytes at `bytes` (nothing for a null pointer or no bytes).
void WipeSecret(void* bytes, unsigned long size);
// Wipes every byte that the text's storage holds, its spare capacity included (where a
// longer text that it once held may have left characters), and leaves it empty.
void WipeSecret(std::string& text);
