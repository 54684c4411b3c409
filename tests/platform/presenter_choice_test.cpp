// PLIMORA_PRESENTER's choice: the text it holds, and what each setting takes with or
// without a context and on a software or a hardware renderer; how an X visual takes
// frames, and what a display with a colour table of its own is sent.
#include "platform/core/display_driver.h"
#include "platform/core/presenter_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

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

TEST(PresenterChoice, VisualsTakePixelsOrCodesOrAreRefused) {
    struct Row {
        VisualClass visualClass;
        int depth, bitsPerPixel, entries;
        FrameForm form;
    };
    using V = VisualClass;
    using F = FrameForm;
    const Row rows[] = {
        {V::TrueColour, 24, 32, 256, F::Pixels},  {V::TrueColour, 32, 32, 256, F::Pixels},
        {V::TrueColour, 16, 16, 64, F::Refused},  {V::TrueColour, 24, 24, 256, F::Refused},
        {V::PseudoColour, 8, 8, 256, F::Codes},   {V::PseudoColour, 8, 8, 255, F::Refused},
        {V::PseudoColour, 4, 8, 16, F::Refused},  {V::PseudoColour, 12, 16, 4096, F::Refused},
        {V::StaticColour, 8, 8, 256, F::Refused}, {V::GreyScale, 8, 8, 256, F::Refused},
        {V::StaticGrey, 1, 1, 2, F::Refused},     {V::DirectColour, 24, 32, 256, F::Refused},
        {V::PseudoColour, 8, 0, 256, F::Refused}, {V::TrueColour, 0, 0, 0, F::Refused},
    };
    for (const Row& row : rows) {
        std::string why;
        const FrameForm form =
            FrameFormOfVisual({row.visualClass, row.depth, row.bitsPerPixel, row.entries}, &why);
        EXPECT_EQ(form, row.form) << int(row.visualClass) << " " << row.depth << " "
                                  << row.bitsPerPixel << " " << row.entries;
        // A refusal says why in terms of the visual; a visual taken needs no word.
        if (row.form == F::Refused)
            EXPECT_NE(why.find(" and " + std::to_string(row.bitsPerPixel) + " bits per pixel"),
                      std::string::npos)
                << why;
        else
            EXPECT_TRUE(why.empty()) << why;
    }
}

TEST(ColourTableStore, OnlyTheEntriesThatChangedAreStoredAfterTheFirst) {
    std::array<Rgb, 256> colours{};
    for (size_t k = 0; k < colours.size(); ++k)
        colours[k] = Rgb{BYTE(k), BYTE(255 - k), BYTE(k / 2)};
    StoredColours stored;
    std::array<uint8_t, 256> entries{};
    // A table that holds none of them yet takes every entry, black ones too.
    ASSERT_EQ(TakeChangedColours(stored, colours, &entries), 256);
    EXPECT_EQ(entries[0], 0);
    EXPECT_EQ(entries[255], 255);
    EXPECT_EQ(TakeChangedColours(stored, colours, &entries), 0);
    // A rotation of the first four entries by one, and a change in one channel alone.
    std::array<Rgb, 256> turned = colours;
    std::rotate(turned.begin(), turned.begin() + 1, turned.begin() + 4);
    turned[200].b = BYTE(turned[200].b + 1);
    ASSERT_EQ(TakeChangedColours(stored, turned, &entries), 5);
    EXPECT_EQ(std::vector<int>(entries.begin(), entries.begin() + 5),
              (std::vector<int>{0, 1, 2, 3, 200}));
    // Equal neighbours that trade places change nothing on the screen.
    std::array<Rgb, 256> same = turned;
    same[10] = same[11] = Rgb{9, 9, 9};
    ASSERT_EQ(TakeChangedColours(stored, same, &entries), 2);
    std::swap(same[10], same[11]);
    EXPECT_EQ(TakeChangedColours(stored, same, &entries), 0);
}

TEST(ColourTableStore, CodesAreSentInTheRunsOfRowsChangedSinceTheLastSent) {
    EmulatedSurface surface(4, 6);
    std::vector<RowRun> runs;
    auto asPairs = [&] {
        std::vector<std::pair<int, int>> pairs;
        for (const RowRun& run : runs)
            pairs.emplace_back(run.first, run.end);
        return pairs;
    };
    using Pairs = std::vector<std::pair<int, int>>;
    ChangedRowRuns(surface, surface.Generation(), true, &runs);
    EXPECT_EQ(asPairs(), (Pairs{{0, 6}})); // every row of an image new to the codes
    uint64_t sent = surface.Generation();
    ChangedRowRuns(surface, sent, false, &runs);
    EXPECT_TRUE(runs.empty());
    surface.SetCode(0, 1, 3);
    surface.SetCode(3, 2, 3);
    surface.SetCode(2, 5, 3);
    surface.SetCode(2, 5, 3); // the same code again is no change
    ChangedRowRuns(surface, sent, false, &runs);
    EXPECT_EQ(asPairs(), (Pairs{{1, 3}, {5, 6}}));
    sent = surface.Generation();
    surface.Fill(RECT{0, 0, 4, 1}, 7);
    ChangedRowRuns(surface, sent, false, &runs);
    EXPECT_EQ(asPairs(), (Pairs{{0, 1}}));
    // A surface without pixels has no rows to send.
    EmulatedSurface empty(0, 3);
    ChangedRowRuns(empty, 0, true, &runs);
    EXPECT_TRUE(runs.empty());
}

} // namespace
