/*
 * Looks up a dialog template by a linear search of the program's resource table, giving null for
 * an unknown id.
 */
#include "platform/dialog_template.h"

#include "platform/resource_tables.h"

const DialogTemplate* FindDialogTemplate(WORD id) {
    const ProgramResourceTables& tables = ProgramResources();
    for (size_t i = 0; i < tables.dialogCount; ++i) {
        if (tables.dialogs[i]->id == id)
            return tables.dialogs[i];
    }
    return nullptr;
}
