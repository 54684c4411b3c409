#include "platform/dialog_template.h"

const DialogTemplate* FindDialogTemplate(WORD id) {
    for (size_t i = 0; i < kDialogTemplateCount; ++i) {
        if (kDialogTemplates[i]->id == id) {
            return kDialogTemplates[i];
        }
    }
    return nullptr;
}
