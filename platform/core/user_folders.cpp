/*
 * Finds the user's folders as path strings, each step built on the one before: environment
 * variable, home, configuration folder, program folder. Nothing is created or looked up on disk.
 * An empty string means "no folder" and is passed on, so a missing home never yields a path like
 * "/.config".
 */
#include "platform/core/user_folders.h"

#include "platform/resource_tables.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string FolderFromEnvironment(const char* name) {
    const char* folder = std::getenv(name);
    return folder != nullptr && folder[0] == '/' ? folder : "";
}

std::string HomeFolder() {
    std::string home = FolderFromEnvironment("HOME");
    if (!home.empty())
        return home;
    // The entry belongs to the C library, so its path is copied into the returned string.
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir
                                                                                   : "";
}

std::string ConfigFolder() {
    std::string config = FolderFromEnvironment("XDG_CONFIG_HOME");
    if (!config.empty())
        return config;
    const std::string home = HomeFolder();
    return home.empty() ? "" : home + "/.config";
}

std::string ProgramConfigFolder() {
    const std::string config = ConfigFolder();
    const char* name = ProgramResources().facts.folderName;
    return config.empty() || name[0] == '\0' ? "" : config + "/" + name;
}
