// The help key hook on its own: which codes and messages it takes, passes on or leaves
// alone, and where the help request goes.

#include "shell/help_hook.h"

#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shared/shell_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
    int code;
    const MSG* message;
};
std::vector<Call> calls;

LRESULT RecordingHook(int code, WPARAM, LPARAM lParam) {
    calls.push_back({code, reinterpret_cast<const MSG*>(lParam)});
    return 7;
}

class HelpHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        NextHook = RecordingHook;
        HelpRequestMessage = RegisterWindowMessage("ScreenSaver.Tresk");
    }
    void TearDown() override { NextHook = nullptr; }
    LRESULT Offer(int code, UINT message, WPARAM wParam, HWND window = nullptr) {
        msg_ = MSG{window, message, wParam, 0, 0, {0, 0}};
        return HELPMESSAGEFILTERHOOKFUNCTION(code, 0, reinterpret_cast<LPARAM>(&msg_));
    }
    MSG msg_{};
};

TEST_F(HelpHookTest, CodesBelowZeroArePassedOnAndAboveZeroLeftAlone) {
    EXPECT_EQ(Offer(-1, WM_KEYDOWN, VK_F1), 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, -1);
    calls.clear();
    // A message box's F1 (code above 0) is neither taken nor passed on.
    EXPECT_EQ(Offer(1, WM_KEYDOWN, VK_F1), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(HelpHookTest, OtherKeysAndF1sOtherMessagesArePassedOn) {
    const std::pair<UINT, WPARAM> others[] = {
        {WM_KEYUP, VK_F1}, {WM_CHAR, VK_F1}, {WM_KEYDOWN, VK_F1 + 1}, {WM_KEYDOWN, 'A'}};
    for (auto [message, key] : others) {
        calls.clear();
        EXPECT_EQ(Offer(0, message, key), 7) << message << " " << key;
        EXPECT_EQ(calls.size(), 1u);
    }
}

TEST_F(HelpHookTest, F1WithoutAWindowIsPassedOn) {
    EXPECT_EQ(Offer(0, WM_KEYDOWN, VK_F1, nullptr), 7);
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
