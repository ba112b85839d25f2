/*
 * Answers what the program is called, who made it and where it runs. The version record and the
 * texts are build settings compiled in as literals, while the file name and folder come from
 * QCoreApplication at run time, so those two need the application object to exist first.
 */
#include "platform/core/App.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "BuildSettings.h"

namespace platform::App {

QString Title() { return QStringLiteral(MORROWICK_APP_TITLE); }
// Only the last suffix goes: "tool.v2.exe" gives "tool.v2".
QString EXEName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }
QString Path() { return QCoreApplication::applicationDirPath(); }
QString ProductName() { return QStringLiteral(MORROWICK_PRODUCT_NAME); }
int Major() { return MORROWICK_VERSION_MAJOR; }
int Minor() { return MORROWICK_VERSION_MINOR; }
int Revision() { return MORROWICK_VERSION_REVISION; }
QString LegalCopyright() { return QStringLiteral(MORROWICK_LEGAL_COPYRIGHT); }
QString Comments() { return QStringLiteral(MORROWICK_COMMENTS); }
QString CompanyName() { return QStringLiteral(MORROWICK_COMPANY_NAME); }
QString SupportEmail() { return QStringLiteral(MORROWICK_SUPPORT_EMAIL); }
QString WebSite() { return QStringLiteral(MORROWICK_WEB_SITE); }
QString LicenceText() { return QStringLiteral(MORROWICK_LICENCE_TEXT); }

}  // namespace platform::App
