// Every dialog template of the program, found by number.

#include "platform/dialog_template.h"

#include <iterator>

extern const DialogTemplate kGetPasswordTemplate;
extern const DialogTemplate kInvalidPasswordTemplate;

const DialogTemplate* const kDialogTemplates[] = {
    &kGetPasswordTemplate,
    &kInvalidPasswordTemplate,
};

const size_t kDialogTemplateCount = std::size(kDialogTemplates);
