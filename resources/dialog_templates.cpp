// Every dialog template of the program, found by number.

#include "platform/dialog_template.h"
#include "resources/configuration_templates.h"
#include "resources/resource_tables.h"

#include <iterator>

// The extern matches the one on the definitions in password_dialogs.cpp, without which a
// namespace-scope const would stay private to that file.
extern const DialogTemplate kGetPasswordTemplate;
extern const DialogTemplate kInvalidPasswordTemplate;

const DialogTemplate* const kDialogTemplates[] = {
    &kGetPasswordTemplate, &kInvalidPasswordTemplate, &kChangePasswordTemplate,
    &kConfigureTemplate,   &kPaletteTemplate,         &kSpeedTemplate,
};

// The array's bound is known here but not through the header.
const size_t kDialogTemplateCount = std::size(kDialogTemplates);
