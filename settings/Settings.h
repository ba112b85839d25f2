#pragma once

// The settings store: the per-user values the program keeps, read with a default and
// written as 32-bit numbers (SettingAccess.h), what they read as (SettingValue.h), and the
// schema of every value kept (SettingsSchema.h), and the last region dragged on the frozen
// screen (LastRegion.h).
#include "settings/LastRegion.h"
#include "settings/SettingAccess.h"
#include "settings/SettingValue.h"
#include "settings/SettingsSchema.h"
