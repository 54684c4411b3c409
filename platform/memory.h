// Movable memory blocks, as the palette record is kept in one.
#pragma once

#include "platform/types.h"

constexpr UINT GMEM_MOVEABLE = 0x0002;

// Null when the block cannot be had.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
