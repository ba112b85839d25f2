#pragma once

#include <QString>

namespace platform {

enum class MsgIcon { None, Information, Exclamation, Critical };

// A modal message box with an OK button; the title defaults to the application title.
void MsgBox(const QString& text, MsgIcon icon = MsgIcon::None, const QString& title = {});

}  // namespace platform
