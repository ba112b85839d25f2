#pragma once

#include <QString>

// The application object: its title and the running file, and the version record,
// whose values are build settings (see the top-level CMakeLists.txt).
namespace platform::App {

QString Title();
QString EXEName();  // the running file's name without its extension
QString Path();     // the folder that holds the running file
QString ProductName();
int Major();
int Minor();
int Revision();
QString LegalCopyright();
QString Comments();
// The maker, its support address and web site, and the licence the program ships under.
QString CompanyName();
QString SupportEmail();
QString WebSite();
QString LicenceText();

}  // namespace platform::App
