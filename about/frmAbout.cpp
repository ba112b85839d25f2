/*
 * Builds a fixed-size dialog in code, places its controls by twips and fills its labels from the
 * program's version record. The constructor makes the controls first and calls Load() last,
 * because Load() writes to labels that must already exist. A press on the logo swaps two overlaid
 * pictures until the release, and the two link labels open a mail draft or a web page through
 * QDesktopServices. StartSysInfo() asks GetKeyValue() for up to two registry values, turns the
 * answer into an absolute path and starts that program. OK and Esc both end in cbOK_Click(), which
 * unloads the dialog.
 */
#include "frmAbout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include "platform/Platform.h"

// The pictures are compiled into this static library; its users must register them.
static void registerPictures() { Q_INIT_RESOURCE(about); }

namespace about {

using platform::HKEY_LOCAL_MACHINE;
using platform::placeInTwips;
using platform::PlatformError;

const QString frmAbout::kSysInfoFileName = QStringLiteral("msinfo32");

namespace {

// The logo's size on the dialog, in twips.
constexpr float kLogoWidth = 2025;
constexpr float kLogoHeight = 1830;

// The logo drawn over the dialog's face, so its rounded corners show that and not black.
platform::PictureObject logoPicture(const QString& path, const QColor& face) {
    // The drawing is rendered at its final size and not scaled later. At 15 twips to a pixel (96
    // dots per inch), 2025 by 1830 twips make 135 by 122.
    const QSize size(platform::twipsToWidgetX(kLogoWidth), platform::twipsToWidgetY(kLogoHeight));
    QImage picture(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and this format has no transparency, so the face colour
    // must be laid down before the logo is drawn.
    picture.fill(face);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, platform::iconFromSvg(path, size).pixmap(size));
    // Painting is ended before the image is handed on, so the picture object gets finished pixels
    // that no painter still holds.
    painter.end();
    return platform::PictureObject(picture);
}

// Only size and weight change; the family comes from the widget. The font is a copy, so the
// widget's own font stays as it is.
QFont fontOf(const QWidget& widget, double pointSize, bool bold) {
    QFont font = widget.font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// The registry functions take "ANSI" texts; this program's ANSI code page is UTF-8.
std::string ansi(const QString& text) { return text.toUtf8().toStdString(); }

// An expandable text's %NAME% references, each replaced by the environment variable of that
// name; one that is not set stays as it is, as the registry's own expansion leaves it.
QString withEnvironmentExpanded(const QString& text) {
    // At least one character must stand between the signs, so "%%" is no reference and stays in
    // the text.
    static const QRegularExpression reference(QStringLiteral("%([^%]+)%"));
    QString expanded;
    qsizetype done = 0;
    for (auto match = reference.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        // Copies the plain text between the previous reference and this one. Values go into a
        // separate string that is not searched again, so percent signs inside a value are not
        // expanded. With ROOT set to "/opt", "%ROOT%/bin" becomes "/opt/bin".
        expanded += text.mid(done, found.capturedStart() - done);
        const QString name = found.captured(1);
        // A variable that is set but empty counts as set, so its reference vanishes from the text.
        expanded += qEnvironmentVariableIsSet(name.toLocal8Bit().constData())
                        ? qEnvironmentVariable(name.toLocal8Bit().constData())
                        : found.captured(0);
        done = found.capturedEnd();
    }
    // Adds what follows the last reference. Without references, done is still 0 and the text comes
    // back unchanged.
    return expanded + text.mid(done);
}

// Closes an opened key however the reading routine ends.
class OpenedKey {
public:
    OpenedKey() = default;
    // A copy would hold the same handle, and both destructors would close it.
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    ~OpenedKey() {
        // The handle is still 0 when no key was opened, and then there is nothing to close.
        if (handle) platform::RegCloseKey(handle);
    }
    platform::HKEY handle = 0;
};

}  // namespace

void InvitationLabel::setTailEnd(int x) {
    // The position is counted from the label's own left edge. A negative one, such as the initial
    // -1, leaves the drawing to the base class.
    m_tailEnd = x;
    update();
}

void InvitationLabel::paintEvent(QPaintEvent* event) {
    static const QRegularExpression blankRun(QStringLiteral(" {2,}"));
    const QString caption = Caption();
    const QRegularExpressionMatch run = blankRun.match(caption);
    // Without two or more blanks in a row there is no tail to move, and without a tail end there
    // is no place to move it to; the caption is then drawn as an ordinary label.
    if (!run.hasMatch() || m_tailEnd < 0) {
        Label::paintEvent(event);
        return;
    }
    const QString head = caption.left(run.capturedStart());
    // The blank at the end of "or " is trimmed, so the width measured below is that of the visible
    // word alone.
    const QString tail = caption.mid(run.capturedEnd()).trimmed();
    const QFontMetrics metrics = fontMetrics();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // drawText() takes the baseline, so the ascent as height puts the top of the text at the
    // label's upper edge.
    painter.drawText(0, metrics.ascent(), head);
    // The tail ends at m_tailEnd unless that would move it into the blanks. With the text up to
    // the end of the blanks 150 wide and a tail of 12, an end at 185 starts the tail at 173; an
    // end at 155 would give 143, so 150 is used.
    const int tailLeft = std::max(metrics.horizontalAdvance(caption.left(run.capturedEnd())),
                                  m_tailEnd - metrics.horizontalAdvance(tail));
    painter.drawText(tailLeft, metrics.ascent(), tail);
}

frmAbout::frmAbout(QWidget* parent) : Form(parent) {
    // Comes before createLogo() and createLinks(), whose ":/about/" paths name nothing until the
    // pictures are registered. The helper stands outside the namespace because Q_INIT_RESOURCE
    // cannot be used inside one.
    registerPictures();
    // CustomizeWindowHint drops the default title bar hints, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(platform::twipsToWidgetX(7455), platform::twipsToWidgetY(4590));
    // Every control starts in the dialog's font: 8.25 points of a narrow sans-serif family,
    // whose widths the places of the labels were drawn for.
    QFont design = fontOf(*this, 8.25, false);
    design.setFamily(QStringLiteral("Arial"));
    // Set before any control is made, because fontOf(*this, ...) derives the larger and bold fonts
    // from the dialog's font.
    setFont(design);
    createLogo();
    createLabels();

    imgNorm = new QLabel(this);
    imgNorm->setScaledContents(true);
    placeInTwips(*imgNorm, 6360, 240, 840, 840);
    // The icon is asked for at the label's size, so the label must have been placed first. Scaled
    // contents stretch the icon if it has no picture that large.
    imgNorm->setPixmap(QApplication::windowIcon().pixmap(imgNorm->size()));

    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFont(fontOf(*this, 8.25, true));
    QPalette licencePalette = Text1->palette();
    // Gives the text area the dialog's own background, so that it does not look like a field to
    // type in.
    licencePalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    Text1->setPalette(licencePalette);
    Text1->setPlainText(platform::App::LicenceText());
    placeInTwips(*Text1, 240, 2280, 6975, 1455);

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    placeInTwips(*Frame1, 240, 3960, 6975, 40);

    createLinks();

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    placeInTwips(*cmdSysInfo, 4920, 4080, 1245, 375);
    connect(cmdSysInfo, &QPushButton::clicked, this,
            platform::eventHandler([this] { StartSysInfo(); }));

    cbOK = new QPushButton(QStringLiteral("OK"), this);
    placeInTwips(*cbOK, 6240, 4080, 975, 375);
    cbOK->setDefault(true);
    cbOK->setFocus();
    connect(cbOK, &QPushButton::clicked, this, &frmAbout::cbOK_Click);

    Load();
}

void frmAbout::createLogo() {
    const QString toolTip =
        tr("Visit the %1 home page for more free tools").arg(platform::App::CompanyName());
    picLogo = new platform::PictureSurface(this);
    picLogo2 = new platform::PictureSurface(this);
    // Both pictures get the same place, size and tool tip, so that swapping their visibility looks
    // like one logo being pressed.
    const std::pair<platform::PictureSurface*, const char*> logos[] = {
        {picLogo, ":/about/logo.svg"}, {picLogo2, ":/about/logo-pressed.svg"}};
    for (const auto& [logo, path] : logos) {
        logo->setAutoSize(true);
        placeInTwips(*logo, 240, 240, kLogoWidth, kLogoHeight);
        logo->setBackColor(palette().color(QPalette::Window));
        logo->setPicture(logoPicture(QLatin1String(path), palette().color(QPalette::Window)));
        logo->setToolTip(toolTip);
    }
    picLogo2->setVisible(false);
    connect(picLogo, &platform::PictureSurface::MouseDown, this, &frmAbout::picLogo_MouseDown);
    connect(picLogo, &platform::PictureSurface::MouseUp, this, &frmAbout::picLogo_MouseUp);
    // Hiding the pressed logo can hand the release to the pressed variant in its place.
    connect(picLogo2, &platform::PictureSurface::MouseUp, this, &frmAbout::picLogo_MouseUp);
}

// Sets only fonts and places; the captions are left for Load().
void frmAbout::createLabels() {
    lblTitle = new platform::Label(this);
    lblTitle->setFont(fontOf(*this, 13.5, true));
    placeInTwips(*lblTitle, 2400, 200, 4155, 360);
    lblVersion = new platform::Label(this);
    lblVersion->setFont(fontOf(*this, 12, true));
    placeInTwips(*lblVersion, 2440, 500, 4155, 360);
    lblCopyright = new platform::Label(this);
    placeInTwips(*lblCopyright, 2400, 840, 3735, 255);
    lblComments = new platform::Label(this);
    placeInTwips(*lblComments, 2400, 1300, 4815, 855);
}

void frmAbout::createLinks() {
    // Only the first word of the company's name enters the caption. The twenty blanks after it are
    // the run at which InvitationLabel::paintEvent() splits head from tail.
    lblTittel = new InvitationLabel(this);
    // The maker's short name: the invitation must end before the web link.
    lblTittel->setCaption(tr("Visit %1").arg(platform::App::CompanyName().section(' ', 0, 0)) +
                          QString(20, QLatin1Char(' ')) + tr("or "));
    placeInTwips(*lblTittel, 240, 4200, 3975, 255);

    // The last two numbers are the hot spot, the point of the 32 by 32 picture that counts as the
    // pointer's position.
    const QCursor linkCursor(
        platform::iconFromSvg(QStringLiteral(":/about/link-cursor.svg"), QSize(32, 32))
            .pixmap(32, 32),
        11, 3);
    // The label field is a reference to the dialog's own pointer, so the loop below stores each
    // new label in its member. The tool tip of the first entry is also the address that
    // lblHomePage_Click() opens.
    const struct {
        platform::Label*& label;
        QString caption;
        QString toolTip;
        float left, top, width, height;
        void (frmAbout::*click)();
    } links[] = {
        {lblHomePage, QStringLiteral("WebSite"), platform::App::WebSite(), 2040, 4200, 735, 195,
         &frmAbout::lblHomePage_Click},
        {lblEMail, QStringLiteral("Email me"), platform::App::SupportEmail(), 3120, 4200, 765, 195,
         &frmAbout::lblEMail_Click},
    };
    for (const auto& link : links) {
        link.label = new platform::Label(this);
        QFont font = fontOf(*this, 8.25, true);
        font.setUnderline(true);
        link.label->setFont(font);
        QPalette blue = link.label->palette();
        blue.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
        link.label->setPalette(blue);
        link.label->setCursor(linkCursor);
        link.label->setToolTip(link.toolTip);
        placeInTwips(*link.label, link.left, link.top, link.width, link.height);
        link.label->setAutoSize(true);
        link.label->setCaption(link.caption);
        // The member pointer is copied into the handler, because the links table is gone by the
        // time a click arrives.
        connect(link.label, &platform::Label::Click, this,
                platform::eventHandler([this, click = link.click] { (this->*click)(); }));
    }
    // Needs the mail link in its place, so it follows the loop. The links' offsets differ by 3120
    // - 240 = 2880 twips, which is 192 pixels at 15 twips each; one blank's width is taken off
    // that.
    lblTittel->setTailEnd(lblEMail->x() - lblTittel->x() -
                          lblTittel->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

void frmAbout::Load() {
    setCaption(QStringLiteral("About "));
    lblTitle->setCaption(platform::App::ProductName());
    lblVersion->setCaption(versionText(platform::App::Major(), platform::App::Revision()));
    lblCopyright->setCaption(copyrightText(platform::App::LegalCopyright()));
    lblComments->setCaption(platform::App::Comments());
    platform::skipOnFailure([&] { lblTitle->setFontName(QStringLiteral("Arial")); });
}

// A major version of 2 and a revision of 14 give "version 2.14".
QString frmAbout::versionText(int major, int revision) {
    return QStringLiteral("version %1.%2").arg(major).arg(revision);
}

QString frmAbout::copyrightText(const QString& legalCopyright) {
    QString text = legalCopyright;
    // The literal is two characters, a backslash and the letter n, as the record spells a line
    // break.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    // The match is case-sensitive, so "(C)" stays as it is.
    text.replace(QStringLiteral("(c)"), QStringLiteral("\u00A9"));
    return text;
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
    // Esc presses OK, as Enter does.
    if (event->matches(QKeySequence::Cancel)) {
        // Going through the button makes Esc run cbOK_Click() and its Unload(), instead of
        // QDialog's own reject().
        cbOK->click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmAbout::cbOK_Click() { Unload(); }

void frmAbout::picLogo_MouseDown() {
    // The pressed logo appears before the other one is hidden, so there is no step at which
    // neither is shown.
    picLogo2->setVisible(true);
    picLogo->setVisible(false);
}

void frmAbout::picLogo_MouseUp() {
    // Either logo can report the release. Setting both states outright makes a second call
    // harmless.
    picLogo->setVisible(true);
    picLogo2->setVisible(false);
}

void frmAbout::lblEMail_Click() {
    // The subject is encoded so that no title can add to or change the address.
    const QString subject = QStringLiteral("I have question on ") + lblTitle->Caption();
    // The parts are joined already encoded, so fromEncoded() must be used. A title "A&B" arrives
    // as "A%26B", and its ampersand cannot begin another mail field.
    QDesktopServices::openUrl(QUrl::fromEncoded("mailto:" + platform::App::SupportEmail().toUtf8() +
                                                "?subject=" + QUrl::toPercentEncoding(subject)));
}

void frmAbout::lblHomePage_Click() {
    // The address is read back from the tool tip that createLinks() set, so changing that text
    // changes the page. In strict mode a malformed address gives an invalid URL and is not
    // repaired.
    QDesktopServices::openUrl(QUrl(lblHomePage->ToolTipText(), QUrl::StrictMode));
}

void frmAbout::StartSysInfo() {
    // Every PlatformError thrown inside the lambda leads to this one message, so the steps within
    // simply throw when they cannot go on.
    platform::endInMessageOnFailure(
        QStringLiteral("System Information Is Unavailable At This Time"), [&] {
            QString command;
            // The first value names the program itself. Only when it cannot be read is the second
            // one asked, which names the folder that holds the tool.
            if (!GetKeyValue(HKEY_LOCAL_MACHINE,
                             QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                             QStringLiteral("PATH"), command)) {
                if (!GetKeyValue(HKEY_LOCAL_MACHINE,
                                 QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                 QStringLiteral("MSINFO"), command))
                    throw PlatformError("No location of the system information tool");
                // A folder relative to wherever the program was started is no location.
                if (!QDir::isAbsolutePath(command))
                    throw PlatformError("No absolute location of the system information tool");
                // A folder "/opt/tools" gives "/opt/tools/msinfo32". The check below then demands
                // an existing file, not a folder.
                const QString tool = command + QLatin1Char('/') + kSysInfoFileName;
                if (!QFileInfo(tool).isFile()) throw PlatformError("No system information tool");
                command = tool;
            } else if (!QDir::isAbsolutePath(command)) {
                // A bare name is looked up along PATH only, never in the working folder; a
                // relative path would be.
                if (command.contains(QLatin1Char('/')))
                    throw PlatformError("A relative path to the system information tool");
                // Replaces the bare name with the absolute path found, or with an empty text when
                // PATH holds no such program.
                command = QStandardPaths::findExecutable(command);
                if (command.isEmpty()) throw PlatformError("No system information tool on PATH");
            }
            platform::StartProgram(command, {}, {});
        });
}

bool frmAbout::GetKeyValue(platform::HKEY keyRoot, const QString& keyPath, const QString& valueName,
                           QString& valueText) {
    OpenedKey key;
    // Read rights only: the machine-wide store refuses an ordinary user anything more.
    if (platform::RegOpenKeyExA(keyRoot, ansi(keyPath), 0, platform::KEY_READ, &key.handle) !=
        platform::ERROR_SUCCESS) {
        // Emptied so that the caller cannot take an earlier text for the value.
        valueText.clear();
        return false;
    }
    QByteArray data(1024, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes stored. A longer
    // value makes the query fail.
    platform::DWORD size = 1024;
    platform::DWORD type = 0;
    if (platform::RegQueryValueExA(key.handle, ansi(valueName), nullptr, &type, data.data(),
                                   &size) != platform::ERROR_SUCCESS) {
        valueText.clear();
        return false;
    }
    // The size is unsigned, so the size - 1 below needs at least one byte.
    if (size == 0) throw PlatformError("A value of zero bytes");
    // Stored texts usually count their closing zero, and one such byte is cut: "abc" and its zero,
    // 4 bytes, become 3. A text without it is kept whole. A number can lose its zero top byte
    // here, which does not change its value.
    data.truncate(data.at(size - 1) == '\0' ? size - 1 : size);

    if (type == platform::REG_SZ) {
        valueText = QString::fromUtf8(data);
    } else if (type == platform::REG_EXPAND_SZ) {
        valueText = withEnvironmentExpanded(QString::fromUtf8(data));
    } else if (type == platform::REG_DWORD) {
        // Counted after the cut above; more than four bytes do not fit into the 32-bit number.
        if (data.size() > 4) throw PlatformError("Overflow");
        std::uint32_t number = 0;
        // The lowest byte is stored first, so the loop runs from the end. Bytes 5, 1, 0, 0 were
        // cut to 5, 1, 0 and build up as 0, then 1, then 1 * 256 + 5 = 261.
        for (qsizetype index = data.size() - 1; index >= 0; --index)
            number = number << 8 | std::uint8_t(data.at(index));
        valueText = QString::number(number);
    }
    return true;
}

}  // namespace about
