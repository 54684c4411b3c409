// The class registry and registered messages, on the window manager alone: names match
// without regard to ASCII case, a taken or invalid class is refused, and registered
// numbers are shared by name.

#include "platform/core/window_classes.h"

#include "platform/window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

LRESULT Procedure(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

WNDCLASS ClassNamed(const char* name, WNDPROC procedure = Procedure) {
    WNDCLASS c{};
    c.lpfnWndProc = procedure;
    c.lpszClassName = name;
    return c;
}

TEST(WindowClassesTest, NamesMatchWithoutRegardToAsciiCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Plimora", "Plimora", true},
        {"Plimora", "pLIMORA", true},
        {"Screen.Saver 1", "SCREEN.saver 1", true},
        {"Plimora", "Plimor", false},
        {"Plimor", "Plimora", false},
        {"Plimora", "Plimorb", false},
        {"", "", true},
        {"", nullptr, false},
        {"\xC4ra", "\xE4RA", false}, // ANSI letters beyond ASCII keep their case
        {"\xC4ra", "\xC4RA", true},
        {"[", "{", false}, // no folding of the bytes around the letters
        {"@", "`", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + (c.b != nullptr ? c.b : "(null)"));
        EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same);
    }
}

TEST(WindowClassesTest, RegisteredClassIsFoundByNameInAnyCase) {
    WNDCLASS c = ClassNamed("FoundClass");
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.hCursor = reinterpret_cast<HCURSOR>(uintptr_t(32512));
    c.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(0x40));
    std::string name = "FoundClass";
    c.lpszClassName = name.c_str();
    ASSERT_NE(RegisterClass(&c), 0);
    name = "changed by the caller"; // the registry keeps a name of its own

    for (const char* asked : {"FoundClass", "FOUNDCLASS", "foundclass"}) {
        SCOPED_TRACE(asked);
        WindowClass* found = FindClass(asked);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, "FoundClass");
        EXPECT_EQ(found->attributes.lpfnWndProc, &Procedure);
        EXPECT_EQ(found->attributes.style, CS_HREDRAW | CS_VREDRAW);
        EXPECT_EQ(found->attributes.hCursor, c.hCursor);
        EXPECT_EQ(found->attributes.hbrBackground, c.hbrBackground);
        EXPECT_EQ(found->attributes.lpszClassName, nullptr);
    }
    EXPECT_EQ(FindClass("FoundClas"), nullptr);
    EXPECT_EQ(FindClass(nullptr), nullptr);
    EXPECT_TRUE(UnregisterClass("FoundClass", nullptr));
}

TEST(WindowClassesTest, InvalidOrTakenClassesAreRefused) {
    WNDCLASS taken = ClassNamed("TakenClass");
    ASSERT_NE(RegisterClass(&taken), 0);
    const WNDCLASS noName = ClassNamed(nullptr);
    const WNDCLASS emptyName = ClassNamed("");
    const WNDCLASS noProcedure = ClassNamed("NoProcedure", nullptr);
    const WNDCLASS sameName = ClassNamed("TakenClass");
    const WNDCLASS sameNameOtherCase = ClassNamed("takenCLASS");
    struct Case {
        const char* name;
        const WNDCLASS* windowClass;
    };
    const Case cases[] = {
        {"no class", nullptr},      {"no name", &noName},
        {"empty name", &emptyName}, {"no procedure", &noProcedure},
        {"name taken", &sameName},  {"name taken in another case", &sameNameOtherCase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegisterClass(c.windowClass), 0);
    }
    EXPECT_EQ(FindClass("NoProcedure"), nullptr);
    EXPECT_TRUE(UnregisterClass("TakenClass", nullptr));
}

TEST(WindowClassesTest, UnregisteredNameIsFreeAgain) {
    WNDCLASS first = ClassNamed("ReusedClass");
    ASSERT_NE(RegisterClass(&first), 0);
    EXPECT_FALSE(UnregisterClass("OtherClass", nullptr));
    EXPECT_FALSE(UnregisterClass(nullptr, nullptr));
    EXPECT_TRUE(UnregisterClass("REUSEDclass", nullptr));
    EXPECT_EQ(FindClass("ReusedClass"), nullptr);
    EXPECT_FALSE(UnregisterClass("ReusedClass", nullptr));

    LRESULT(*other)
    (HWND, UINT, WPARAM, LPARAM) = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; };
    WNDCLASS second = ClassNamed("reusedclass", other);
    ASSERT_NE(RegisterClass(&second), 0);
    ASSERT_NE(FindClass("ReusedClass"), nullptr);
    EXPECT_EQ(FindClass("ReusedClass")->name, "reusedclass");
    EXPECT_EQ(FindClass("ReusedClass")->attributes.lpfnWndProc, other);
    EXPECT_TRUE(UnregisterClass("ReusedClass", nullptr));
}

// Every registered class has an atom of its own, also after others were unregistered
// (atoms numbered by the count of classes gave an unregistered class's successor the atom
// of the last one registered), and an unregistered class's atom is free again.
TEST(WindowClassesTest, AtomsAreDistinctAfterUnregistering) {
    const char* names[] = {"AtomClass0", "AtomClass1", "AtomClass2", "AtomClass3"};
    auto registerNamed = [](const char* name) {
        WNDCLASS c = ClassNamed(name);
        return RegisterClass(&c);
    };
    const ATOM first = registerNamed(names[0]);
    const ATOM second = registerNamed(names[1]);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(UnregisterClass(names[0], nullptr));
    const ATOM third = registerNamed(names[2]);
    const ATOM fourth = registerNamed(names[3]);
    for (ATOM atom : {third, fourth}) {
        EXPECT_GE(atom, 0xC000);
        EXPECT_NE(atom, second);
    }
    EXPECT_NE(third, fourth);
    EXPECT_EQ(third, first); // the lowest free one
    for (const char* name : {names[1], names[2], names[3]}) {
        EXPECT_TRUE(UnregisterClass(name, nullptr));
    }
}

// Registered numbers are shared by name, lie in 0xC000..0xFFFF, and run out rather than
// leave that range.
TEST(RegisteredMessagesTest, NumbersAreSharedByNameAndStayInTheirRange) {
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0U);
    EXPECT_EQ(RegisterWindowMessage(""), 0U);

    const UINT help = RegisterWindowMessage("Plimora.Help");
    EXPECT_GE(help, 0xC000U);
    EXPECT_EQ(RegisterWindowMessage("PLIMORA.help"), help);
    EXPECT_EQ(RegisterWindowMessage("plimora.HELP"), help);
    const UINT other = RegisterWindowMessage("Plimora.Other");
    EXPECT_NE(other, help);
    EXPECT_GE(other, 0xC000U);
    EXPECT_EQ(RegisterWindowMessage("\xC4nderung"), RegisterWindowMessage("\xC4NDERUNG"));
    EXPECT_NE(RegisterWindowMessage("\xC4nderung"), RegisterWindowMessage("\xE4nderung"));

    std::set<UINT> numbers{help, other};
    UINT first = 0;
    UINT last = 0;
    for (int i = 0;; ++i) {
        UINT number = RegisterWindowMessage(("Message " + std::to_string(i)).c_str());
        if (number == 0) {
            break;
        }
        ASSERT_TRUE(numbers.insert(number).second) << "number " << number << " given twice";
        ASSERT_LT(i, 0x4000) << "the range never ran out";
        first = i == 0 ? number : first;
        last = number;
    }
    EXPECT_EQ(last, 0xFFFFU);
    EXPECT_EQ(RegisterWindowMessage("A new name"), 0U);
    // Names registered before the range ran out keep their numbers.
    EXPECT_EQ(RegisterWindowMessage("plimora.help"), help);
    EXPECT_EQ(RegisterWindowMessage("MESSAGE 0"), first);
}

} // namespace
