/*
 * Defines Settings; static storage leaves it zeroed until LoadSettings fills it.
 */
#include "options/settings.h"

SettingsRecord Settings;
