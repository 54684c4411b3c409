/*
 * Defines the shared settings record, which holds its fields' declared defaults before any code
 * runs.
 */
#include "pattern/settings.h"

SaverSettingsRecord SaverSettings;
