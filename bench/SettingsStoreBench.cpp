// The settings store against its baselines, printed as a Markdown table:
//   start: the program started until its window is shown, with a store of 10,000 keys
//          against the same with an empty store;
//   read:  one value read from a 30 MB store (near the largest the program reads, 32 MB)
//          that was not parsed before, against reading the file's bytes once.
// Run as `SettingsStoreBench [RUNS]` on an X display; started with --show-window it is
// the program itself, reporting "shown" once its window is exposed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/frmScreenCapture.h"
#include "platform/core/EventPump.h"
#include "platform/grab/ScreenGrabber.h"
#include "platform/registry/Registry.h"
#include "settings/SettingAccess.h"

namespace {

// An empty store is this text alone, and storeOfKeys begins with it too.
constexpr auto Header = "Windows Registry Editor Version 5.00\n\n";

// The child side of startMilliseconds. The event dispatcher is chosen before the QApplication
// exists; after that, events run until any top-level window is exposed.
int showWindow(int argc, char** argv) {
    platform::chooseEventDispatcher();
    QApplication application(argc, argv);
    const std::unique_ptr<platform::ScreenGrabber> grabber = platform::makeScreenGrabber();
    app::frmScreenCapture window(*grabber);
    window.Load();
    window.Show();
    const auto exposed = [] {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [](const QWindow* shown) { return shown->isExposed(); });
    };
    while (!exposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::fputs("shown\n", stdout);
    // _Exit does not flush stdio, and stdout is a pipe when startMilliseconds runs this, so
    // without the flush the parent would never get the line.
    std::fflush(stdout);
    // Ends without running destructors, so tearing down the window does not lengthen the wait
    // between samples.
    std::_Exit(0);
}

// Stores older than a moment, so the store may keep them parsed as a running program does.
void writeStore(const QString& folder, const std::string& text) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath("registry.reg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::exit(1);
    file.write(text.data(), qint64(text.size()));
    file.close();
    // Access time first, then modification time, both 60 seconds back; set after the close, so the
    // write cannot renew them.
    const std::timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0);
}

// Key 12 with valuesPerKey 1 gives the section "Key 0000012" with "Value 0" as dword 0000000c and
// "Note 0" as "some text of key 12". Each step of valuesPerKey adds such a pair, so 4 gives eight
// values a key.
std::string storeOfKeys(int keys, int valuesPerKey) {
    std::string text = Header;
    char line[160];
    for (int key = 0; key < keys; ++key) {
        std::snprintf(line, sizeof line,
                      "[HKEY_CURRENT_USER\\Software\\Kelderwyn Software\\Bench\\Key %07d]\n", key);
        text += line;
        for (int value = 0; value < valuesPerKey; ++value) {
            std::snprintf(line, sizeof line,
                          "\"Value %d\"=dword:%08x\n\"Note %d\"=\"some text of key %d\"\n", value,
                          key, value, key);
            text += line;
        }
        text += '\n';
    }
    return text;
}

// Sorts its own copy, so the caller's samples keep their order. An odd count gives the middle
// sample; 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5. The list must not be empty, which main ensures by
// making at least one run.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Counts from just before the process is started to its first whole line on standard output, so
// process creation and library loading are included. 30 seconds without output end the whole
// benchmark.
double startMilliseconds(const QString& program, const QString& configHome) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", configHome);
    // Keeps the machine's system-wide settings out of the sample as well.
    environment.insert("XDG_CONFIG_DIRS", QDir(configHome).filePath("xdg-system"));
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {"--show-window"});
    while (!process.canReadLine())
        if (!process.waitForReadyRead(30000)) std::exit(1);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    // The time is already taken; this lets the child end so that it does not run beside the next
    // sample.
    process.waitForFinished(30000);
    return elapsed;
}

double readFileMilliseconds(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    ::fstat(descriptor, &status);
    std::string bytes(std::size_t(status.st_size), '\0');
    std::size_t done = 0;
    // read may return fewer bytes than asked for, so each call goes on from done. End of file or
    // an error leaves the loop, and a short total then ends the process.
    while (done < bytes.size()) {
        const ssize_t count = ::read(descriptor, bytes.data() + done, bytes.size() - done);
        if (count <= 0) break;
        done += std::size_t(count);
    }
    ::close(descriptor);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (done != bytes.size()) std::exit(1);
    return elapsed;
}

// One value read by a program that has not read the store before.
double readValueMilliseconds() {
    QElapsedTimer timer;
    timer.start();
    // Key 0099999 is the last one storeOfKeys(100000, 4) writes, so its section stands at the end
    // of the file. Its stored value is 99999, which cannot be mistaken for the fallback of -1.
    const settings::SettingValue value =
        settings::ReadSetting(platform::HKEY_CURRENT_USER,
                              QStringLiteral("Software\\Kelderwyn Software\\Bench\\Key 0099999"),
                              "Value 1", std::int32_t{-1});
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    // Getting the fallback means the value was not found; the exit code makes the parent stop
    // instead of counting the sample.
    if (value == settings::SettingValue(std::int32_t{-1})) std::exit(1);
    return elapsed;
}

// Run in a process of its own for each sample: "<bytes read> <value read>" in milliseconds.
int readOnce(const char* path) {
    // The plain read goes first, so the file's bytes are in the page cache when the store is read.
    // The path serves this read only; the store is located through the inherited XDG_CONFIG_HOME,
    // so both must lead to the same file.
    const double raw = readFileMilliseconds(QFile::decodeName(path));
    const double ours = readValueMilliseconds();
    std::printf("%f %f\n", raw, ours);
    return 0;
}

// The verdict uses the unrounded ratio: 60.1 ms against 50 ms is 1.202, printed as 1.20x but
// MISSED for a target of 1.2.
void printRow(const char* figure, double ours, double baseline, double target) {
    const double ratio = ours / baseline;
    std::printf("| %s | %.1f ms | %.1f ms | %.2fx | <= %.1fx %s |\n", figure, ours, baseline, ratio,
                target, ratio <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    // Both child modes branch off before the QCoreApplication below, as showWindow makes its own
    // QApplication and a process can have only one.
    if (argc > 1 && std::string(argv[1]) == "--show-window") return showWindow(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--read-once") return readOnce(argv[2]);
    QCoreApplication application(argc, argv);
    // Text that is no number becomes 0 in atoi and is raised to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString program = QCoreApplication::applicationFilePath();

    QTemporaryDir emptyHome;
    QTemporaryDir fullHome;
    writeStore(QDir(emptyHome.path()).filePath("kelderwyn-software"), Header);
    writeStore(QDir(fullHome.path()).filePath("kelderwyn-software"), storeOfKeys(10000, 1));
    std::vector<double> empty;
    std::vector<double> full;
    startMilliseconds(program, emptyHome.path());  // loads the libraries into the page cache
    for (int run = 0; run < runs; ++run) {
        // The two stores take turns, so a slow drift of the machine's speed falls on both.
        empty.push_back(startMilliseconds(program, emptyHome.path()));
        full.push_back(startMilliseconds(program, fullHome.path()));
    }

    QTemporaryDir largeHome;
    // Set in this process's own environment, which the --read-once children inherit.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(largeHome.path()));
    const QString folder = QDir(largeHome.path()).filePath("kelderwyn-software");
    writeStore(folder, storeOfKeys(100000, 4));
    const QString largePath = QDir(folder).filePath("registry.reg");
    std::vector<double> raw;
    std::vector<double> parsed;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.start(program, {"--read-once", largePath});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) std::exit(1);
        const QList<QByteArray> times = process.readAllStandardOutput().trimmed().split(' ');
        raw.push_back(times.value(0).toDouble());
        parsed.push_back(times.value(1).toDouble());
    }

    std::printf("\n| Settings store | ours | baseline | ratio | target |\n|---|---|---|---|---|\n");
    printRow("start, 10,000 keys vs empty store", median(full), median(empty), 1.2);
    char figure[96];
    // Counts a million bytes to the MB: at about 303 bytes a key, 100,000 keys make 30 MB.
    std::snprintf(figure, sizeof figure, "read one value, %.0f MB store vs reading its bytes",
                  double(QFileInfo(largePath).size()) / 1e6);
    printRow(figure, median(parsed), median(raw), 5.0);
    return 0;
}
