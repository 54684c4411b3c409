#include "platform/dialog_template.h"
#include "platform/resource_tables.h"
#include "platform/resources.h"
#include "resources/tresk.h"

#include <gtest/gtest.h>

namespace {

TEST(StringResources, LoadsWithinTheBufferAndGivesEmptyForUnknownNumbers) {
    char text[40] = "junk";
    EXPECT_EQ(LoadString(nullptr, 1007, text, 40), 17);
    EXPECT_STREQ(text, "ScreenSaver.Tresk");
    EXPECT_EQ(LoadString(nullptr, 1007, text, 6), 5);
    EXPECT_STREQ(text, "Scree");
    EXPECT_EQ(LoadString(nullptr, 4711, text, 40), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(LoadString(nullptr, 1007, text, 0), 0);
}

// Until the program hands its tables over, the platform holds no resource at all: every
// look-up finds nothing, and none reads past a table.
TEST(StringResources, NoneBeforeTheProgramHandsItsTablesOver) {
    const ProgramResourceTables program = ProgramResources();
    ASSERT_NE(FindDialogTemplate(WORD(IDD_CONFIGURE)), nullptr);
    SetProgramResources(ProgramResourceTables{});
    char text[40] = "junk";
    EXPECT_EQ(LoadString(nullptr, 1007, text, 40), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(FindDialogTemplate(WORD(IDD_CONFIGURE)), nullptr);
    SetProgramResources(program);
    EXPECT_EQ(LoadString(nullptr, 1007, text, 40), 17);
}

} // namespace
