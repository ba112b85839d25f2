#pragma once

#include <QDialog>

#include "platform/registry/Registry.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Label.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class PictureSurface;
}  // namespace platform

namespace about {

// The invitation under the two links: the web link sits in its run of blanks and the mail
// link after its "or ". Blanks differ in width from font to font, so the part after the
// blanks is drawn to end a blank's width before the mail link.
class InvitationLabel : public platform::Label {
public:
    using Label::Label;
    void setTailEnd(int x);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tailEnd = -1;
};

// The About dialog: the product's name, version, copyright and comments, the licence,
// links to the maker's web site and support address, and a starter for the system
// information tool.
class frmAbout : public platform::Form<QDialog> {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Fills the labels from the version record.
    void Load();

    // Starts the system information tool that the machine-wide store names; says so in a
    // message when there is none it can start.
    void StartSysInfo();

    // Reads a text or 32-bit number into valueText; false, with valueText emptied, when the
    // key or value is missing or larger than 1024 bytes. A value of another type counts as
    // read and leaves valueText as it was. Raises PlatformError for a value of zero bytes.
    bool GetKeyValue(platform::HKEY keyRoot, const QString& keyPath, const QString& valueName,
                     QString& valueText);

    // The version label's text: the major version and the revision; the minor is not shown.
    static QString versionText(int major, int revision);
    // The copyright label's text: each backslash-n a line break, each "(c)" a copyright sign.
    static QString copyrightText(const QString& legalCopyright);

    // The file name of the tool within the folder that the second location names.
    static const QString kSysInfoFileName;

    platform::PictureSurface* picLogo;
    platform::PictureSurface* picLogo2;
    platform::Label* lblTitle;
    platform::Label* lblVersion;
    platform::Label* lblCopyright;
    platform::Label* lblComments;
    QLabel* imgNorm;
    QPlainTextEdit* Text1;
    QFrame* Frame1;
    InvitationLabel* lblTittel;
    platform::Label* lblHomePage;
    platform::Label* lblEMail;
    QPushButton* cmdSysInfo;
    QPushButton* cbOK;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createLogo();
    void createLabels();
    void createLinks();
    void cbOK_Click();
    void picLogo_MouseDown();
    void picLogo_MouseUp();
    void lblEMail_Click();
    void lblHomePage_Click();
};

}  // namespace about
