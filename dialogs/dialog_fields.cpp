/*
 * Moves numbers between settings and edit fields, formatting them on the way out and leaving the
 * parsing to FieldInteger and FieldReal on the way back.
 */
#include "dialogs/dialog_fields.h"

#include "dialogs/field_conversion.h"
#include "platform/dialog.h"
#include "settings/format_real.h"

#include <cstdio>

void SetFieldInteger(HWND dialog, int id, int16_t value) {
    // The longest 16-bit value, "-32768", takes 7 bytes with its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    SetDlgItemText(dialog, id, text);
}

void SetFieldReal(HWND dialog, int id, double value) {
    char text[RealTextSize];
    SetDlgItemText(dialog, id, FormatReal(value, text));
}

int16_t ReadFieldInteger(HWND dialog, int id) {
    // One byte beyond the 28 characters read leaves room for the terminator.
    char text[FieldTextLength + 1];
    GetDlgItemText(dialog, id, text, sizeof text);
    return FieldInteger(text);
}

double ReadFieldReal(HWND dialog, int id) {
    char text[FieldTextLength + 1];
    GetDlgItemText(dialog, id, text, sizeof text);
    return FieldReal(text);
}
