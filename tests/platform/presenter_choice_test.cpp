// PLIMORA_PRESENTER's choice: the text it holds, and what each setting takes with or
// without a context and on a software or a hardware renderer.
#include "platform/core/presenter_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(PresenterChoice, SettingTexts) {
    struct Row {
        const char* text;
        PresenterSetting setting;
        bool noted;
    };
    // The match is exact: capitals, as in "GPU", or a trailing space, as in "gpu ", fall back to
    // Auto and leave a note. Null gives Auto silently, while an empty text gives Auto with a note.
    const Row rows[] = {
        {nullptr, PresenterSetting::Auto, false}, {"auto", PresenterSetting::Auto, false},
        {"gpu", PresenterSetting::Gpu, false},    {"cpu", PresenterSetting::Cpu, false},
        {"GPU", PresenterSetting::Auto, true},    {"", PresenterSetting::Auto, true},
        {"gpu ", PresenterSetting::Auto, true},
    };
    for (const Row& row : rows) {
        // A fresh string for each row, so a note from an earlier row cannot count for this one.
        std::string note;
        EXPECT_EQ(PresenterSettingFromText(row.text, &note), row.setting)
            << (row.text ? row.text : "(none)");
        EXPECT_EQ(!note.empty(), row.noted) << note;
    }
}

TEST(PresenterChoice, AutoTakesTheGpuOnlyOnAHardwareRenderer) {
    struct Row {
        PresenterSetting setting;
        bool context, software;
        PresenterKind kind;
        bool noted;
    };
    using S = PresenterSetting;
    using K = PresenterKind;
    // A software renderer turns Auto to the CPU without a note, yet an explicit Gpu still gets the
    // GPU there. The one noted row is Gpu without a context: the request cannot be met, so the CPU
    // is taken and the note says so.
    const Row rows[] = {
        {S::Auto, true, false, K::Gpu, false},  {S::Auto, true, true, K::Cpu, false},
        {S::Auto, false, false, K::Cpu, false}, {S::Gpu, true, true, K::Gpu, false},
        {S::Gpu, false, false, K::Cpu, true},   {S::Cpu, true, false, K::Cpu, false},
    };
    for (const Row& row : rows) {
        std::string note;
        EXPECT_EQ(ChoosePresenter(row.setting, row.context, row.software, &note), row.kind)
            << int(row.setting) << row.context << row.software;
        EXPECT_EQ(!note.empty(), row.noted) << note;
    }
    EXPECT_STREQ(PresenterName(K::Gpu), "gpu");
    EXPECT_STREQ(PresenterName(K::Cpu), "cpu");
}

} // namespace
