/*
 * Holds the single Settings object that other files read and change.
 */
#include "core/settings.h"

SettingsRecord Settings;
