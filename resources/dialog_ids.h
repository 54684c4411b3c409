// Dialog template numbers and the numbers of their controls (to be merged into tresk.h).
#pragma once

#include <cstdint>

// Templates.
constexpr uint16_t IDD_GETPASSWORD = 2001;     // the password prompt
constexpr uint16_t IDD_INVALIDPASSWORD = 2002; // the wrong-password notice

// Controls of the password prompt and the notice (1 is OK, 2 Cancel).
constexpr int IDC_PASSWORDLABEL = 103;
constexpr int IDC_PASSWORD = 107;
constexpr int IDC_DIALOGICON = 108;
