/*
 * Gathers the program's strings, dialogs, icon, help topics and facts into one record for the
 * platform.
 */
#include "resources/resource_tables.h"

#include "resources/help_text.h"
#include "resources/icon.h"
#include "resources/program_facts.h"
#include "resources/string_table.h"

ProgramResourceTables ResourceTables() {
    ProgramResourceTables tables;
    tables.strings = StringTable;
    // The array is declared without a size, so its length has to travel beside it.
    tables.stringCount = size_t(StringTableSize);
    tables.dialogs = kDialogTemplates;
    tables.dialogCount = kDialogTemplateCount;
    tables.icon = &kIcon100;
    tables.iconPalette = kIconPalette16;
    tables.helpTopics = kHelpTopics;
    tables.helpTopicCount = kHelpTopicCount;
    tables.facts = kProgramFacts;
    return tables;
}
