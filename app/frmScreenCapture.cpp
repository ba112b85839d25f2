#include "frmScreenCapture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPalette>
#include <QTimer>

#include "about/frmAbout.h"
#include "app/DesktopToggles.h"
#include "app/ToolbarDispatch.h"
#include "app/WindowPlacement.h"
#include "capture/frmCaptureRectangle.h"
#include "platform/Platform.h"
#include "settings/Settings.h"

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
    setCaption(QStringLiteral("Glenvarro"));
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
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("Exit Program"), 1);
    Toolbar1->addButton(QStringLiteral("Open"), QStringLiteral("Open a new Image."), 2);
    Toolbar1->addButton(QStringLiteral("SaveIt"), QStringLiteral("Save Image As"), 3);
    Toolbar1->addButton({}, {}, 0, ButtonStyle::Separator);
    Toolbar1->addButton(QStringLiteral("Capture1"), QStringLiteral("Capture Rectangular Area"), 4);
    Toolbar1->addButton(QStringLiteral("Capture2"), QStringLiteral("Capture Full Screen"), 5);
    Toolbar1->addButton({}, {}, 0, ButtonStyle::Separator);
    Toolbar1->addButton(QStringLiteral("Print"), QStringLiteral("Print Image"), 8);
    Toolbar1->addButton(QStringLiteral("Copy"), QStringLiteral("Copy Image to Clipboard"), 9);
    Toolbar1->addButton(QStringLiteral("Crop"), QStringLiteral("Select area to crop"), 10);
    Toolbar1->addButton({}, {}, 0, ButtonStyle::Separator);
    Toolbar1->addButton(QStringLiteral("Hide"), QStringLiteral("Hide Desktop Icons and Taskbar"), 15);
    Toolbar1->addButton(QStringLiteral("Show"), QStringLiteral("Show Desktop Icons and Taskbar"), 14);
    Toolbar1->addButton({}, {}, 0, ButtonStyle::Separator);
    Toolbar1->addButton(QStringLiteral("About"), QStringLiteral("About Quillomar"), 6);
    Toolbar1->setHeight(420);
    connect(Toolbar1, &platform::Toolbar::ButtonClick, this,
            &frmScreenCapture::Toolbar1_ButtonClick);
}

void frmScreenCapture::createMenus() {
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuOpen = mnuFile->addAction(QStringLiteral("&Open"));
    mnuSave = mnuFile->addAction(QStringLiteral("Save &As"));
    mnuFile->addSeparator();
    mnuPrint = mnuFile->addAction(QStringLiteral("&Print"));
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));

    QMenu* mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuCrop = mnuEdit->addAction(QStringLiteral("Select Crop &Area"));
    mnuCopy = mnuEdit->addAction(QStringLiteral("&Copy Image to Clipboard"));

    QMenu* mnuB = menuBar()->addMenu(QStringLiteral("&Capture"));
    mnuRectangle = mnuB->addAction(QStringLiteral("Capture &Rectangular Area"));
    mnuFullScreen = mnuB->addAction(QStringLiteral("Capture Full &Screen"));

    QMenu* mnuW = menuBar()->addMenu(QStringLiteral("&Window"));
    mnuNewWindow = mnuW->addAction(QStringLiteral("New Window"));
    mnuNewWindow->setShortcut(QKeySequence(Qt::Key_F12));

    QMenu* mnuC = menuBar()->addMenu(QStringLiteral("&About"));
    mnuAbout = mnuC->addAction(QStringLiteral("About"));

    connect(mnuExit, &QAction::triggered, this, eventHandler([this] { mnuExit_Click(); }));
    connect(mnuFullScreen, &QAction::triggered, this,
            eventHandler([this] { mnuFullScreen_Click(); }));
    connect(mnuRectangle, &QAction::triggered, this,
            eventHandler([this] { mnuRectangle_Click(); }));
    connect(mnuCrop, &QAction::triggered, this, eventHandler([this] { mnuCrop_Click(); }));
    connect(mnuAbout, &QAction::triggered, this, eventHandler([this] { mnuAbout_Click(); }));
    connect(mnuOpen, &QAction::triggered, this, eventHandler([this] { mnuOpen_Click(); }));
    connect(mnuSave, &QAction::triggered, this, eventHandler([this] { mnuSave_Click(); }));
    connect(mnuCopy, &QAction::triggered, this, eventHandler([this] { mnuCopy_Click(); }));
    connect(mnuPrint, &QAction::triggered, this, eventHandler([this] { mnuPrint_Click(); }));
    connect(mnuNewWindow, &QAction::triggered, this,
            eventHandler([this] { mnuNewWindow_Click(); }));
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

    picRectangle = new platform::PictureSurface(m_client);
    picRectangle->setBackColor(system.color(QPalette::Base));
    picRectangle->setForeColor(system.color(QPalette::Text));
    picRectangle->setAutoSize(true);
    place(picRectangle, 5955, 600, 1455, 855);
    picRectangle->setVisible(false);

    m_viewer = std::make_unique<ImageViewer>(
        ImageViewer::Controls{*this, *Toolbar1, *Picture1, *Picture2, *HScroll1, *VScroll1});
    connect(VScroll1, &platform::ScrollBar16::Change, this,
            eventHandler([this] { m_viewer->VScroll1_Change(); }));
    connect(HScroll1, &platform::ScrollBar16::Change, this,
            eventHandler([this] { m_viewer->HScroll1_Change(); }));

    m_cropTool = std::make_unique<CropTool>(CropTool::Controls{
        *Picture2, {Line1.get(), Line2.get(), Line3.get(), Line4.get()}, *picRectangle,
        Toolbar1->Buttons(10), *m_viewer});
    auto& band = m_cropTool->band;
    connect(Picture2, &platform::PictureSurface::MouseDown, this,
            [&band](int button, int shift, float x, float y) { band.MouseDown(button, shift, x, y); });
    connect(Picture2, &platform::PictureSurface::MouseMove, this,
            [&band](int button, int shift, float x, float y) { band.MouseMove(button, shift, x, y); });
    connect(Picture2, &platform::PictureSurface::MouseUp, this,
            [&band](int button, int shift, float x, float y) { band.MouseUp(button, shift, x, y); });
    m_fileCommands = std::make_unique<output::FileCommands>(*this, *Picture2);
    m_handOnCommands = std::make_unique<output::HandOnCommands>(*Picture2);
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
    using namespace settings;
    const QString key = applicationKey();
    setLeft(toSingle(ReadSetting(kSettingsRoot, key, kMainLeft, kMainLeftDefault), kMainLeftDefault));
    setTop(toSingle(ReadSetting(kSettingsRoot, key, kMainTop, kMainTopDefault), kMainTopDefault));
    // Nothing useful stored: centre the window for the size it has now, its design size, on
    // the monitor a user expects it on (with one monitor, the whole screen).
    if (Left() == 0 && Top() == 0) centreOnHomeMonitor();
    setWidth(toSingle(ReadSetting(kSettingsRoot, key, kMainWidth, kMainWidthDefault),
                      kMainWidthDefault));
    setHeight(toSingle(ReadSetting(kSettingsRoot, key, kMainHeight, kMainHeightDefault),
                       kMainHeightDefault));
    // A place stored on a monitor that has been unplugged since would be out of reach.
    if (!platform::OnSomeMonitor({Left(), Top(), Width(), Height()})) centreOnHomeMonitor();
    InstanceNumber = settings::toLong(
        ReadSetting(kSettingsRoot, instanceKey(), kFormCaption, kFormCaptionDefault),
        kFormCaptionDefault);
    setCaption(InstanceCaption(InstanceNumber));
}

void frmScreenCapture::centreOnHomeMonitor() {
    const platform::TwipsArea home = platform::HomeMonitor();
    Move(home.left + static_cast<float>(platform::integerDivide(
                         platform::toLong(home.width - Width()), 2)),
         home.top + static_cast<float>(platform::integerDivide(
                        platform::toLong(home.height - Height()), 2)));
}

void frmScreenCapture::Toolbar1_ButtonClick(platform::ToolbarButton& button) {
    // Every step is abandoned on failure and the next one runs; nothing is reported.
    QString key;
    platform::runEachStep([&] { key = button.Key(); },
                          [&] { runToolbarCommand(key); });
}

void frmScreenCapture::runToolbarCommand(const QString& key) {
    switch (commandForKey(key)) {
        case ToolbarCommand::Exit: mnuExit_Click(); break;
        case ToolbarCommand::CaptureRectangle: mnuRectangle_Click(); break;
        case ToolbarCommand::CaptureFullScreen: mnuFullScreen_Click(); break;
        case ToolbarCommand::Crop: mnuCrop_Click(); break;
        case ToolbarCommand::HideDesktop: HideDesktopIconsAndTaskbar(); break;
        case ToolbarCommand::ShowDesktop: ShowDesktopIconsAndTaskbar(); break;
        case ToolbarCommand::About: mnuAbout_Click(); break;
        case ToolbarCommand::Open: mnuOpen_Click(); break;
        case ToolbarCommand::SaveAs: mnuSave_Click(); break;
        case ToolbarCommand::Copy: mnuCopy_Click(); break;
        case ToolbarCommand::Print: mnuPrint_Click(); break;
        default: break;
    }
}

void frmScreenCapture::mnuExit_Click() { Unload(); }

void frmScreenCapture::mnuAbout_Click() {
    // Owned by this window, so it opens centred on it and stays out of the taskbar.
    about::frmAbout dialog(this);
    dialog.Show(1);
}

void frmScreenCapture::mnuOpen_Click() { m_fileCommands->Open(); }
void frmScreenCapture::mnuSave_Click() { m_fileCommands->SaveAs(); }
void frmScreenCapture::mnuCopy_Click() { m_handOnCommands->Copy(); }
void frmScreenCapture::mnuPrint_Click() { m_handOnCommands->Print(); }

void frmScreenCapture::mnuFullScreen_Click() {
    SnapWholeScreen();
    Show();
    m_viewer->RefreshScrollBars();
}

void frmScreenCapture::mnuRectangle_Click() {
    if (!SnapWholeScreen()) return;
    ShowRectangleOverlay();
}

capture::frmCaptureRectangle& frmScreenCapture::ShowRectangleOverlay() {
    platform::DoEvents();
    // The overlay shows the main window again when it unloads.
    auto* overlay = new capture::frmCaptureRectangle(*this, *Picture2);
    overlay->ShowPicture(Picture2->Picture());
    return *overlay;
}

void frmScreenCapture::mnuCrop_Click() { m_cropTool->BeginCropSelection(); }

void frmScreenCapture::GrabDesktopIntoPicture2() {
    const platform::WindowHandle desktop = m_grabber.GetDesktopWindow();
    // The screen's size in pixels, exact: its twips divided by a factor rounded to a
    // whole number would miss or add pixels at most DPIs.
    const std::int32_t width = platform::Screen::PixelWidth();
    const std::int32_t height = platform::Screen::PixelHeight();
    // The old picture goes first: the grab can then reuse its memory instead of holding
    // two screens' worth while it runs. Either way Picture2 ends with the new picture.
    Picture2->setPicture({});
    Picture2->setPicture(m_capture.GrabWindowImage(desktop, false, 0, 0, width, height));
}

bool frmScreenCapture::SnapWholeScreen() {
    using namespace settings;
    const QString key = applicationKey();

    SaveDwordSetting(kSettingsRoot, key, kMainLeft, platform::toLong(Left()));
    SaveDwordSetting(kSettingsRoot, key, kMainTop, platform::toLong(Top()));
    Move(Left() + platform::Screen::Width(), Height());
    // Lets every other window repaint where this one stood before the screen is read.
    platform::DoEvents();
    for (std::int16_t pass = 1; pass <= 20000; ++pass) platform::DoEvents();
    Hide();
    GrabDesktopIntoPicture2();
    setLeft(toSingle(ReadSetting(kSettingsRoot, key, kMainLeft, kMainLeftDefault), kMainLeftDefault));
    setTop(toSingle(ReadSetting(kSettingsRoot, key, kMainTop, kMainTopDefault), kMainTopDefault));
    return true;
}

}  // namespace app
