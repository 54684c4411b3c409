// No copy of a typed key stays in the message queue's storage once the key has been
// taken and used: not in a slot that a deque keeps or gives back, nor in a string's
// storage, nor in the key that the queue keeps for TranslateMessage, nor in a native key
// event that it keeps for a control; nor does an edit field's text once replaced. The program's own
// memory is searched for the key: every heap block as it is given back and every live one
// afterwards (this program's operator new and delete keep the list), and the program's static
// storage, where the queue's own record lives.

#include "platform/core/loop_driver.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_record.h"
#include "platform/core/window_system.h"

#include "platform/clock_testing.h"
#include "platform/hook.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/secret.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The bounds of the program's initialised and zeroed static storage, from the linker.
extern "C" char __data_start[];
extern "C" char _end[];

namespace {

// ---- the heap's blocks, kept by the operators below ----

template <class T>
struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <class U>
    MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(size_t n) {
        void* p = std::malloc(n * sizeof(T));
        if (p == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U>
    bool operator==(const MallocAllocator<U>&) const {
        return true;
    }
};

// Live blocks and their sizes; its own storage comes from malloc, never from new.
using Blocks = std::unordered_map<void*, size_t, std::hash<void*>, std::equal_to<void*>,
                                  MallocAllocator<std::pair<void* const, size_t>>>;
Blocks& LiveBlocks() {
    static Blocks* blocks = new (std::malloc(sizeof(Blocks))) Blocks();
    return *blocks;
}

// The key's bytes that a block must not hold when it is given back; set while a case runs.
std::vector<std::string_view>* watched = nullptr;
bool freedHolding = false;

bool Contains(const char* at, size_t size, std::string_view bytes) {
    return bytes.size() <= size && std::string_view(at, size).find(bytes) != std::string_view::npos;
}

// Static storage holds the sanitizer's guards between globals: read past them unchecked.
__attribute__((no_sanitize("address"))) bool StaticHolds(std::string_view bytes) {
    const char* from = __data_start;
    const size_t size = size_t(_end - __data_start);
    // Byte by byte: the sanitizer's memcmp would check the guards all the same.
    for (size_t i = 0; i + bytes.size() <= size; ++i) {
        size_t same = 0;
        while (same < bytes.size() && from[i + same] == bytes[same]) {
            ++same;
        }
        if (same == bytes.size()) {
            return true;
        }
    }
    return false;
}

void* Allocate(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    LiveBlocks()[p] = size;
    return p;
}

void Release(void* p) {
    if (p == nullptr) {
        return;
    }
    Blocks& blocks = LiveBlocks();
    if (auto found = blocks.find(p); found != blocks.end()) {
        if (watched != nullptr) {
            for (std::string_view bytes : *watched) {
                freedHolding |= Contains(static_cast<const char*>(p), found->second, bytes);
            }
        }
        blocks.erase(found);
    }
    std::free(p);
}

} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}

namespace {

// Where the bytes are still found: empty where nowhere.
std::string WhereHeld(std::string_view bytes) {
    bool inHeap = false;
    for (const auto& [at, size] : LiveBlocks()) {
        inHeap |= Contains(static_cast<const char*>(at), size, bytes);
    }
    std::string where; // made after the search: a block made during it would move the list
    if (StaticHolds(bytes)) {
        where += " static storage";
    }
    if (inHeap) {
        where += " a live heap block";
    }
    return where;
}

// ---- the windows and the driver ----

std::vector<UINT> received;
LRESULT Recording(HWND window, UINT message, WPARAM, LPARAM) {
    received.push_back(message);
    if (message == WM_USER) {
        FindWindowRecord(window)->modalEnded = true; // ends a modal loop
    }
    return 0;
}

HWND nativeControl = nullptr;
int nativeDeliveries = 0;
bool TakesNativeKeys(HWND window) {
    return window == nativeControl;
}
void DeliverNativeKey(HWND, const void*) {
    ++nativeDeliveries;
}

// The key's marks, each made on the stack where it is needed: its long parameter (which
// every message of the key carries, its character messages too), its characters (seven,
// kept inside the string itself, or forty, in a block of their own) and its native event.
constexpr LPARAM kKeyLParam = LPARAM(0x5EC2E7A11D0C5EC2);
constexpr size_t kShortText = 7;
constexpr size_t kLongText = 40;
struct Marks {
    explicit Marks(bool longText) : length(longText ? kLongText : kShortText) {
        std::memcpy(characters, "\xA7q\xE9Z\xB5#\xF0", kShortText);
        for (size_t i = kShortText; i < kLongText; ++i) {
            characters[i] = char(0x80 + i * 3);
        }
    }
    // Each part on its own, so that a copy partly overwritten is still found.
    std::array<std::string_view, 4> Views() const {
        return {std::string_view(reinterpret_cast<const char*>(&kKeyLParam), sizeof kKeyLParam),
                std::string_view(characters, kShortText),
                std::string_view(characters + kShortText, length - kShortText),
                std::string_view(native.data(), native.size())};
    }
    size_t length;
    char characters[kLongText];
    std::array<char, 12> native = {'\xC3', 'n', '\x91', 'k', '\xEE', 'y',
                                   '\x07', 'v', '\xDA', 't', '\x8B', '!'};
};
constexpr const char* kMarkNames[] = {"the key's message", "its characters",
                                      "the rest of its characters", "its native event"};

// A native key event as a driver makes one: its owner wipes it as it goes. The queue's
// part is to let it go once the key has been used.
using NativeKey = std::array<char, 12>;
std::shared_ptr<const void> MakeNativeKey(const Marks& marks) {
    return std::shared_ptr<const NativeKey>(new NativeKey(marks.native), [](const NativeKey* key) {
        WipeSecret(const_cast<NativeKey*>(key), sizeof *key);
        delete key;
    });
}

class QueueWipeTest : public ::testing::Test {
  public:
    void SetUp() override {
        UseVirtualClock(true);
        LoopDriver driver;
        driver.takesNativeKeys = &TakesNativeKeys;
        driver.deliverNativeKey = &DeliverNativeKey;
        InstallLoopDriver(driver);
        received.clear();
        nativeDeliveries = 0;
        freedHolding = false;
        window = NewWindowRecord().handle;
        FindWindowRecord(window)->procedure = &Recording;
        control = NewWindowRecord().handle;
        FindWindowRecord(control)->procedure = &Recording;
        FindWindowRecord(control)->parent = window;
        nativeControl = control;
    }
    void TearDown() override {
        watched = nullptr;
        MSG m;
        while (TakeMessage(&m)) {
        }
        SetKeyboardFocus(nullptr);
        DestroyWindowRecord(control);
        DestroyWindowRecord(window);
        nativeControl = nullptr;
        InstallLoopDriver({});
    }

    // Posts a key press with its characters and native event, and its release; the test's
    // own copy of the characters is wiped, as a driver wipes its own.
    void Type(HWND to, bool longText) {
        const Marks marks(longText);
        std::string characters(marks.characters, marks.length);
        PostInput(to, WM_KEYDOWN, 'Q', kKeyLParam, characters, MakeNativeKey(marks));
        PostInput(to, WM_KEYUP, 'Q', kKeyLParam, std::string(), MakeNativeKey(marks));
        WipeSecret(characters);
    }

    // Runs `run` watching the blocks given back; then nothing of the key may be found
    // anywhere, given back or still held.
    void ExpectNothingLeft(bool longText, const std::function<void()>& run) {
        const Marks marks(longText);
        auto views = marks.Views();
        std::vector<std::string_view> list(views.begin(), views.end());
        if (!longText) {
            list[2] = {};
        }
        std::erase_if(list, [](std::string_view v) { return v.empty(); });
        freedHolding = false;
        watched = &list;
        run();
        watched = nullptr;
        EXPECT_FALSE(freedHolding) << "a block was given back with the key in it";
        for (size_t i = 0; i < views.size(); ++i) {
            if (!views[i].empty() && (longText || i != 2)) {
                EXPECT_EQ(WhereHeld(views[i]), "") << kMarkNames[i];
            }
        }
    }

    HWND window = nullptr;
    HWND control = nullptr;
};

TEST_F(QueueWipeTest, NoCopyOfATypedKeyStaysOnceTheKeyHasBeenUsed) {
    const std::vector<UINT> typed = {WM_KEYDOWN, WM_CHAR, WM_CHAR, WM_CHAR, WM_CHAR,
                                     WM_CHAR,    WM_CHAR, WM_CHAR, WM_KEYUP};
    struct Case {
        const char* name;
        bool longText;
        std::function<void(QueueWipeTest&)> run;
        std::vector<UINT> received;
    };
    const std::vector<Case> cases = {
        {"taken, translated and dispatched", false,
         [](QueueWipeTest& t) {
             t.Type(t.window, false);
             DeliverPostedMessages();
         },
         typed},
        {"a text longer than a string holds in itself, through the program's loop",
         true,
         [](QueueWipeTest& t) {
             t.Type(t.window, true);
             PostQuitMessage(0);
             MSG m;
             while (GetMessage(&m, nullptr, 0, 0)) {
                 TranslateMessage(&m);
                 DispatchMessage(&m);
             }
         },
         {}},
        {"through a dialog's modal loop, to a control that edits itself",
         false,
         [](QueueWipeTest& t) {
             SetKeyboardFocus(t.control);
             t.Type(t.window, false);
             PostMessage(t.window, WM_USER, 0, 0);
             RunModalLoop(t.window, MSGF_DIALOGBOX);
         },
         {WM_USER}},
        {"refused: the window is disabled",
         false,
         [](QueueWipeTest& t) {
             FindWindowRecord(t.window)->enabled = false;
             t.Type(t.window, false);
             DeliverPostedMessages();
             FindWindowRecord(t.window)->enabled = true;
         },
         {}},
        {"never translated, then another key",
         true,
         [](QueueWipeTest& t) {
             t.Type(t.window, true);
             MSG m;
             while (TakeMessage(&m)) {
                 DispatchMessage(&m);
             }
             PostInput(t.window, WM_KEYDOWN, 'A', 0, "a");
             DeliverPostedMessages();
         },
         {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_CHAR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        SetKeyboardFocus(nullptr);
        ExpectNothingLeft(c.longText, [&] { c.run(*this); });
        if (!c.received.empty()) {
            EXPECT_EQ(received, c.received);
        }
    }
    // The control took its key and the key's release as their native events, once each.
    EXPECT_EQ(nativeDeliveries, 2);
}

// An edit field's text, a password typed into it perhaps, leaves nothing behind when it
// is replaced (by a shorter text, in the same storage) or when the field goes; a text
// taken from the field's own is kept whole.
TEST_F(QueueWipeTest, AFieldsTextLeavesNothingWhenReplacedOrGone) {
    ExpectNothingLeft(true, [] {
        const Marks marks(true);
        WindowRecord& field = NewWindowRecord();
        std::string typed(marks.characters, marks.length);
        SetRecordTitle(field, typed);
        WipeSecret(typed);
        SetRecordTitle(field, "short");
        SetRecordTitle(field, std::string_view(field.title).substr(1));
        EXPECT_EQ(field.title, "hort");
        SetRecordTitle(field, std::string_view(marks.characters, marks.length));
        DestroyWindowRecord(field.handle);
    });
}

// The search finds what it looks for: a key that the queue still holds is found, and a
// block given back unwiped is seen.
TEST_F(QueueWipeTest, TheSearchFindsAKeyThatIsStillHeld) {
    Type(window, true);
    const Marks marks(true);
    for (std::string_view mark : marks.Views()) {
        EXPECT_NE(WhereHeld(mark), "");
    }
    std::vector<std::string_view> list = {marks.Views()[1]};
    watched = &list;
    delete new std::string(marks.characters, marks.length);
    watched = nullptr;
    EXPECT_TRUE(freedHolding);
}

} // namespace
