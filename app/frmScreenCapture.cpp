#include "frmScreenCapture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPalette>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "about/frmAbout.h"
#include "app/Commands.h"
#include "app/InstanceLauncher.h"
#include "app/MainWindowCaption.h"
#include "app/RegionCapture.h"
#include "app/StoredPlacement.h"
#include "capture/frmCaptureRectangle.h"
#include "platform/Platform.h"
#include "platform/core/RegionChoiceLock.h"

// The pictures are compiled into this static library; its users must register them.
static void registerPictures() { Q_INIT_RESOURCE(icons); }

namespace app {

using platform::ButtonStyle;
using platform::ContainerScale;
using platform::eventHandler;

namespace {

// Places a control on the form in twips.
template <class Control>
void place(Control* control, float left, float top, float width, float height) {
    control->setLeft(left);
    control->setTop(top);
    control->setWidth(width);
    control->setHeight(height);
}

}  // namespace

frmScreenCapture::frmScreenCapture(platform::ScreenGrabber& grabber, QWidget* parent)
    : Form(parent),
      ImageList1(QSize(16, 16)),
      m_client(new QWidget(this)),
      m_capture(grabber),
      m_grabber(grabber) {
    registerPictures();
    setCaption(PlainCaption());
    // The program's icon, shared by every window of it (the About dialog shows it too).
    QApplication::setWindowIcon(
        platform::iconFromSvg(QStringLiteral(":/icons/window-icon.svg"), QSize(48, 48)));
    setCentralWidget(m_client);
    createImageList();
    createMenus();
    resize(platform::twipsToWidgetX(7920),
           platform::twipsToWidgetY(5175) + menuBar()->sizeHint().height());
    createToolbar();
    createViewer();
    // The session ending quits the application without closing its windows.
    connect(qApp, &QCoreApplication::aboutToQuit, this, eventHandler([this] { QueryUnload(); }));
}

frmScreenCapture::~frmScreenCapture() = default;

void frmScreenCapture::createImageList() {
    // The pictures are numbered by their file names, "01-..." to "15-...".
    const QDir pictures(QStringLiteral(":/icons"));
    for (const QString& name :
         pictures.entryList({QStringLiteral("[0-9][0-9]-*.svg")}, QDir::Files, QDir::Name))
        ImageList1.addSvg(pictures.filePath(name));
}

void frmScreenCapture::createToolbar() {
    Toolbar1 = new platform::Toolbar(ImageList1, m_client);
    const auto commands = Commands();
    for (int index = 1; index <= 15; ++index) {
        const auto command = std::ranges::find(commands, index, &Command::toolbarIndex);
        if (command == commands.end())
            Toolbar1->addButton({}, {}, 0, ButtonStyle::Separator);
        else
            Toolbar1->addButton(QString::fromLatin1(command->key),
                                QString::fromLatin1(command->toolTip), command->picture);
    }
    Toolbar1->setHeight(420);
    connect(Toolbar1, &platform::Toolbar::ButtonClick, this,
            &frmScreenCapture::Toolbar1_ButtonClick);
}

void frmScreenCapture::createMenus() {
    for (const MenuTitle& title : MenuTitles()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title.caption));
        std::vector<const Command*> entries;
        for (const Command& command : Commands())
            if (command.menu == title.menu) entries.push_back(&command);
        std::ranges::sort(entries, {}, &Command::menuPlace);
        int place = 0;
        for (const Command* command : entries) {
            if (place != 0 && command->menuPlace > place + 1) menu->addSeparator();
            place = command->menuPlace;
            QAction* action = menu->addAction(QString::fromLatin1(command->menuEntry));
            if (command->shortcut) action->setShortcut(QKeySequence(command->shortcut));
            this->*(command->action) = action;
            connect(action, &QAction::triggered, this,
                    eventHandler([this, run = command->run] { run(*this); }));
        }
    }
}

void frmScreenCapture::createViewer() {
    const QPalette system = QApplication::palette();

    Picture1 = new platform::PictureSurface(m_client);
    Picture1->setBorder(true);
    Picture1->setBackColor(QColor(128, 128, 128));
    Picture1->setForeColor(QColor(128, 128, 128));
    place(Picture1, 0, 450, 7635, 4455);

    Picture2 = new platform::PictureSurface(Picture1->container());
    Picture2->setContainerScale(ContainerScale::Pixels);
    Picture2->setBackColor(system.color(QPalette::Base));
    Picture2->setForeColor(system.color(QPalette::Text));
    Picture2->setAutoSize(true);
    place(Picture2, 0, 0, 2265 / platform::Screen::TwipsPerPixelX(),
          1995 / platform::Screen::TwipsPerPixelY());

    for (auto* line : {&Line1, &Line2, &Line3, &Line4}) *line = capture::makeBandLine(*Picture2);

    HScroll1 = new platform::ScrollBar16(Qt::Horizontal, m_client);
    place(HScroll1, 0, 4920, 7605, 255);
    HScroll1->setVisible(false);
    VScroll1 = new platform::ScrollBar16(Qt::Vertical, m_client);
    place(VScroll1, 7650, 420, 255, 4455);
    VScroll1->setVisible(false);

    picRectangle = capture::makeScratchSurface(m_client, ContainerScale::Twips);
    picRectangle->setAutoSize(true);
    place(picRectangle, 5955, 600, 1455, 855);

    m_viewer = std::make_unique<ImageViewer>(
        ImageViewer::Controls{*this, *Toolbar1, *Picture1, *Picture2, *HScroll1, *VScroll1});
    connect(VScroll1, &platform::ScrollBar16::Change, this,
            eventHandler([this] { m_viewer->VScroll1_Change(); }));
    connect(HScroll1, &platform::ScrollBar16::Change, this,
            eventHandler([this] { m_viewer->HScroll1_Change(); }));

    m_cropTool = std::make_unique<capture::CropTool>(capture::CropTool::Controls{
        *Picture2,
        {Line1.get(), Line2.get(), Line3.get(), Line4.get()},
        *picRectangle,
        Toolbar1->Buttons(10),
        [this](const platform::PictureObject& selection) { TakeCropSelection(selection); }});
    m_cropTool->band.attachTo(*Picture2);
    m_fileCommands = std::make_unique<output::FileCommands>(
        *this, *Picture2, [this](const QString& fileName) { setCaption(FileCaption(fileName)); });
    m_copyAndPrint = std::make_unique<output::CopyAndPrint>(*Picture2);
}

void frmScreenCapture::resizeEvent(QResizeEvent* event) {
    Form::resizeEvent(event);
    // The toolbar is aligned to the top edge across the whole client width.
    Toolbar1->resize(m_client->width(), Toolbar1->height());
    m_viewer->Form_Resize();
}

void frmScreenCapture::paintEvent(QPaintEvent* event) {
    Form::paintEvent(event);
    if (m_firstPaintSeen) return;
    m_firstPaintSeen = true;
    // After the first paint has gone out, so the server draws the window before it
    // starts on the first capture's memory.
    QTimer::singleShot(0, this, [this] { m_grabber.ReadyFirstGrab(); });
}

void frmScreenCapture::Form_Activate() { m_viewer->Form_Activate(); }

void frmScreenCapture::Load() {
    setLeft(ReadStoredLeft());
    setTop(ReadStoredTop());
    // Nothing useful stored: centre the window for the size it has now, its design size, on
    // the monitor a user expects it on (with one monitor, the whole screen).
    if (Left() == 0 && Top() == 0) centreOnHomeMonitor();
    setWidth(ReadStoredWidth());
    setHeight(ReadStoredHeight());
    // A place stored on a monitor that has been unplugged since would be out of reach.
    if (!platform::OnSomeMonitor({Left(), Top(), Width(), Height()})) centreOnHomeMonitor();
    InstanceNumber = ReadNextInstanceNumber();
    setCaption(InstanceCaption(InstanceNumber));
}

void frmScreenCapture::centreOnHomeMonitor() {
    const platform::TwipsArea home = platform::HomeMonitor();
    Move(home.left +
             static_cast<float>(platform::integerDivide(platform::toLong(home.width - Width()), 2)),
         home.top + static_cast<float>(
                        platform::integerDivide(platform::toLong(home.height - Height()), 2)));
}

void frmScreenCapture::Toolbar1_ButtonClick(platform::ToolbarButton& button) {
    // Every step is abandoned on failure and the next one runs; nothing is reported.
    QString key;
    platform::runEachStep([&] { key = button.Key(); },
                          [&] {
                              if (const Command* command = commandForKey(key)) command->run(*this);
                          });
}

void frmScreenCapture::mnuExit_Click() { Unload(); }

void frmScreenCapture::mnuAbout_Click() {
    // Owned by this window, so it opens centred on it and stays out of the taskbar.
    about::frmAbout dialog(this);
    dialog.Show(1);
}

void frmScreenCapture::mnuOpen_Click() { m_fileCommands->Open(); }
void frmScreenCapture::mnuSave_Click() { m_fileCommands->SaveAs(); }
void frmScreenCapture::mnuCopy_Click() { m_copyAndPrint->Copy(); }
void frmScreenCapture::mnuPrint_Click() { m_copyAndPrint->Print(); }

void frmScreenCapture::mnuFullScreen_Click() {
    if (!SnapWholeScreen()) return;
    Show();
    m_viewer->RefreshScrollBars();
}

void frmScreenCapture::mnuRectangle_Click() {
    // A frozen screen of another copy (a hot key's) is up: nothing is captured meanwhile.
    m_regionChoice.reset();
    m_regionChoice = platform::RegionChoiceLock::take();
    if (!m_regionChoice) return;
    m_pictureBeforeRectangle = Picture2->Picture();
    if (!SnapWholeScreen()) {
        m_regionChoice.reset();
        return;
    }
    ShowRectangleOverlay();
}

capture::frmCaptureRectangle& frmScreenCapture::ShowRectangleOverlay() {
    platform::DoEvents();
    auto* overlay = new capture::frmCaptureRectangle();
    keepSelectedRegionsAsLast(*overlay);
    connect(overlay, &capture::frmCaptureRectangle::SelectionMade, this,
            &frmScreenCapture::TakeOverlaySelection);
    connect(overlay, &capture::frmCaptureRectangle::Cancelled, this,
            &frmScreenCapture::CancelOverlaySelection);
    // However the overlay goes, this window comes back.
    connect(overlay, &capture::frmCaptureRectangle::Unloaded, this, [this] {
        m_pictureBeforeRectangle = {};
        m_regionChoice.reset();
        Show();
    });
    overlay->ShowPicture(Picture2->Picture());
    return *overlay;
}

void frmScreenCapture::placeSelection(const platform::PictureObject& selection) {
    platform::runEachStep([&] { Picture2->setPicture({}); }, [&] { Picture2->Cls(); },
                          [&] { Picture2->setPicture(selection); });
}

void frmScreenCapture::TakeOverlaySelection(const platform::PictureObject& selection) {
    placeSelection(selection);
    platform::skipOnFailure([&] { Show(); });
}

void frmScreenCapture::CancelOverlaySelection() {
    platform::skipOnFailure([&] { Picture2->setPicture(m_pictureBeforeRectangle); });
}

void frmScreenCapture::TakeCropSelection(const platform::PictureObject& selection) {
    platform::runEachStep([&] { Picture2->setLeft(0); }, [&] { Picture2->setTop(0); });
    placeSelection(selection);
    platform::skipOnFailure([&] { m_viewer->RefreshScrollBars(); });
}

void frmScreenCapture::mnuCrop_Click() { m_cropTool->BeginCropSelection(); }

void frmScreenCapture::mnuNewWindow_Click() {
    setCaption(InstanceCaption(InstanceNumber));
    InstanceNumber = platform::toLong(double(InstanceNumber) + 1);
    // A copy that cannot be started changes nothing else.
    platform::skipOnFailure([] { StartFurtherCopy(); });
    const std::int32_t right = platform::toLong(double(InstanceNumber) * 500);
    const std::int32_t down = platform::toLong(double(InstanceNumber) * 400);
    // A maximized or minimized window stays where it is; the number is still handed on.
    platform::skipOnFailure([&] { Move(Left() + float(right), Top() + float(down)); });
    if (InstanceNumber == 10) InstanceNumber = 1;
    SaveNextInstanceNumber(InstanceNumber);
}

void frmScreenCapture::GrabDesktopIntoPicture2() {
    // The old picture goes first: the grab can then reuse its memory instead of holding
    // two screens' worth while it runs. Either way Picture2 ends with the new picture,
    // every pixel of every output, with the desktop's layout.
    Picture2->setPicture({});
    Picture2->setPicture(m_capture.GrabDesktopImage());
}

bool frmScreenCapture::SnapWholeScreen() {
    // A capture asked for while one runs (a double click, keys queued on a busy machine)
    // would store the place the window was moved out of the way to as its own.
    if (m_snapping) return false;
    const QScopedValueRollback snapping(m_snapping, true);
    const float shownLeft = Left();
    const float shownTop = Top();
    const bool positionStored = SaveStoredPosition(shownLeft, shownTop);
    Move(Left() + platform::Screen::Width(), Height());
    // Lets every other window repaint where this one stood before the screen is read.
    platform::DoEvents();
    for (std::int16_t pass = 1; pass <= 20000; ++pass) platform::DoEvents();
    Hide();
    GrabDesktopIntoPicture2();
    // Where the place could not be stored, the store holds an older one: the window goes
    // back to where it stood instead.
    setLeft(positionStored ? ReadStoredLeft() : shownLeft);
    setTop(positionStored ? ReadStoredTop() : shownTop);
    return true;
}

}  // namespace app
