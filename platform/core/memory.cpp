// Movable memory blocks. A block never moves here, but the handle/lock discipline is
// kept, so that a caller that forgets a step is seen in the live-block count.
#include "platform/memory.h"

#include "platform/core/gdi_internal.h"
#include "platform/display_testing.h"

#include <memory>
#include <new>
#include <unordered_map>

namespace {

struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    DWORD size = 0;
    int locks = 0;
};

std::unordered_map<HGLOBAL, Block> blocks;
uintptr_t nextBlock = 0x20000;
bool failNextAlloc = false;

} // namespace

HGLOBAL GlobalAlloc(UINT, DWORD bytes) {
    if (failNextAlloc) {
        failNextAlloc = false;
        return nullptr;
    }
    // Blocks are zero-filled; an empty block still has an address.
    Block block{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes ? bytes : 1]()), bytes,
                0};
    if (!block.bytes)
        return nullptr;
    HGLOBAL handle = reinterpret_cast<HGLOBAL>(nextBlock);
    nextBlock += 0x10;
    blocks.emplace(handle, std::move(block));
    return handle;
}

void* GlobalLock(HGLOBAL handle) {
    auto it = blocks.find(handle);
    if (it == blocks.end())
        return nullptr;
    ++it->second.locks;
    return it->second.bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    auto it = blocks.find(handle);
    if (it == blocks.end() || it->second.locks == 0)
        return 0;
    return --it->second.locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    // Null on success; the handle itself when it names no block.
    return blocks.erase(handle) ? nullptr : handle;
}

namespace DisplayTesting {

void FailNextGlobalAlloc() {
    failNextAlloc = true;
}
DWORD BlockSize(HGLOBAL handle) {
    auto it = blocks.find(handle);
    return it == blocks.end() ? 0 : it->second.size;
}

int LiveBlocks() {
    return int(blocks.size());
}
void ResetMemoryService() {
    failNextAlloc = false;
}

} // namespace DisplayTesting
