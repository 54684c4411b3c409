/*
 * Parses field text by measuring it first, so that the number readers get an explicit length of at
 * most 28 and no terminator is needed within those bytes.
 */
#include "dialogs/field_conversion.h"

#include "platform/text.h"

#include <cstring>

namespace {

size_t FieldLength(const char* text) {
    return strnlen(text, FieldTextLength);
}

} // namespace

int16_t FieldInteger(const char* text) {
    return int16_t(DecimalToWord(text, FieldLength(text)));
}

double FieldReal(const char* text) {
    return DecimalToReal(text, FieldLength(text));
}
