// Every table of the program's resources, as the platform takes them when the program
// starts: SetProgramResources(ResourceTables()).
#pragma once

#include "platform/resource_tables.h"

#include <cstddef>

// The dialog templates (dialog_templates.cpp).
extern const DialogTemplate* const kDialogTemplates[];
extern const size_t kDialogTemplateCount;

ProgramResourceTables ResourceTables();
