/*
 * Builds every caption from the one text in PlainCaption(), so a change there reaches the
 * bracketed forms too; instance 3 gives "Glenvarro (3)".
 */
#include "app/MainWindowCaption.h"

namespace app {

namespace {

QString withBracketed(const QString& text) {
    return PlainCaption() + QStringLiteral(" (") + text + QLatin1Char(')');
}

}  // namespace

QString PlainCaption() { return QStringLiteral("Glenvarro"); }

QString InstanceCaption(std::int32_t instanceNumber) {
    return withBracketed(QString::number(instanceNumber));
}

QString FileCaption(const QString& fileName) { return withBracketed(fileName); }

}  // namespace app
