// The fixture of the settings' tests: a temporary configuration folder for the real
// profile file, the shell's names loaded and the settings at their initial values.
#pragma once

#include "platform/profile.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class ProfileStore : public ::testing::Test {
  protected:
    void SetUp() override {
        xdg_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", folder_.File("config").c_str());
        LoadSectionName();
        LoadShellStrings();
        SaverSettings = SaverSettingsRecord{};
    }
    std::string ProfilePath() const { return folder_.File("config/plimora/control.ini"); }
    std::string Profile() const { return ReadBytes(ProfilePath()); }
    void HandWrite(const std::string& text) {
        std::filesystem::create_directories(folder_.File("config/plimora"));
        WriteBytes(ProfilePath(), text);
    }
    // The entry's text as the file holds it, or "<absent>".
    std::string Entry(const char* key) {
        char text[64];
        GetPrivateProfileString(SectionName, key, "<absent>", text, 64, "control.ini");
        return text;
    }

    TempFolder folder_;
    std::unique_ptr<ScopedEnv> xdg_;
};
