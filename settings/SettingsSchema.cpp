/*
 * Builds both key paths from one pattern on each call, so they follow the title and executable
 * name reported then.
 */
#include "SettingsSchema.h"

#include "platform/core/App.h"

namespace settings {

namespace {

QString mainKeyOf(const QString& name) {
    return QStringLiteral("Software\\Kelderwyn Software\\") + name + QStringLiteral("\\Main");
}

}  // namespace

QString applicationKey() { return mainKeyOf(platform::App::Title()); }

QString instanceKey() { return mainKeyOf(platform::App::EXEName()); }

}  // namespace settings
