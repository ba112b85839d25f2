#pragma once

#include <QString>
#include <cstdint>

namespace app {

// The main window's captions: the bare one it is made with, then the instance number or
// the name of the file it shows in brackets.
QString PlainCaption();
QString InstanceCaption(std::int32_t instanceNumber);
QString FileCaption(const QString& fileName);

}  // namespace app
