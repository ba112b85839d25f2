// The picture leaving and entering the program, each beside the baseline it is judged by:
// Save As as a BMP file (on tmpfs and on the disk), Open of a JPEG and a BMP file, and
// Copy until another program holds the PNG. The picture is the photo-like pattern at the
// screen's size. Run as `OutputBench [benchmark flags] TMPFS_DIR DISK_DIR` on an X
// display, with --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pictureio/PictureFiles.h"
#include "platform/pictureio/PngEncoder.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/BenchApplication.h"
#include "support/BenchScene.h"
#include "support/PhotoPattern.h"

namespace {

// ResultTable prints this figure as "Open JPEG q90", so a new quality here needs a new label
// there.
constexpr int kJpegQuality = 90;
// Common to every xclip call; callers append -o to read or -i and a file name to serve, so both
// directions name the same selection and the same type.
const QStringList kClipboardPng{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                QStringLiteral("-t"), QStringLiteral("image/png")};

// Encodes in memory and throws on failure, which stops the program before any benchmark is
// registered.
QByteArray encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) throw std::runtime_error("cannot encode the pattern");
    return bytes;
}

// Throws unless QFile takes all the bytes; the destructor closes the file on return, so the
// benchmarks that open the path later find its contents there.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// For the baselines that call open() themselves and need the file name as bytes in the system's
// encoding.
std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// --- Save As ---------------------------------------------------------------------------

void saveOurs(benchmark::State& state, const platform::PictureObject& picture,
              const QString& path) {
    // Each pass saves over the file of the pass before, so replacing an existing file is the usual
    // case measured here.
    for (auto _ : state) platform::SavePicture(picture, path);
}

// The same number of bytes handed to the kernel in one call.
void saveOneWrite(benchmark::State& state, const QByteArray& bytes, const std::string& path) {
    for (auto _ : state) {
        // O_TRUNC empties what the previous pass, or another side saving to the same saved.bmp,
        // left behind; without it a longer old file would keep its tail.
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor < 0) state.SkipWithError("cannot create the file");
        const ssize_t written = ::write(descriptor, bytes.constData(), std::size_t(bytes.size()));
        // A partial write is reported and not continued, since a second call would no longer be
        // the one-call baseline.
        if (written != bytes.size()) state.SkipWithError("short write");
        ::close(descriptor);
    }
}

// As above, then made durable, as a save that replaces a file safely does.
void saveOneWriteSynced(benchmark::State& state, const QByteArray& bytes, const std::string& path) {
    for (auto _ : state) {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor < 0) state.SkipWithError("cannot create the file");
        const ssize_t written = ::write(descriptor, bytes.constData(), std::size_t(bytes.size()));
        // The fsync runs only after a full write and lies inside the timed loop, so the wait for
        // the device counts. On tmpfs there is no device to wait for.
        if (written != bytes.size() || ::fsync(descriptor) != 0) state.SkipWithError("short write");
        ::close(descriptor);
    }
}

// The format is named outright, so it does not depend on the path's extension.
void saveQt(benchmark::State& state, const QImage& image, const QString& path) {
    for (auto _ : state) {
        if (!image.save(path, "BMP")) state.SkipWithError("QImage::save failed");
    }
}

// --- Open ------------------------------------------------------------------------------

void openOurs(benchmark::State& state, const QString& path) {
    // The picture is destroyed at the end of each pass, so the time covers freeing its pixels as
    // well as loading them. constBits() reads the address without making QImage detach a copy.
    for (auto _ : state) {
        const platform::PictureObject picture = platform::LoadPicture(path);
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

// Takes the size from fstat and expects one read to deliver all of it; a smaller count throws. An
// empty file gives an empty vector.
std::vector<unsigned char> readWhole(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        throw std::runtime_error("cannot open");
    // The vector fills its bytes with zeros before the read overwrites them, and that pass over
    // the memory is part of both Open baselines' time.
    std::vector<unsigned char> bytes(std::size_t(status.st_size));
    const ssize_t count = ::read(descriptor, bytes.data(), bytes.size());
    ::close(descriptor);
    if (count != ssize_t(bytes.size())) throw std::runtime_error("short read");
    return bytes;
}

// The temporary vector lives to the end of the statement, so allocation, read and release are all
// timed in each pass.
void openOneRead(benchmark::State& state, const std::string& path) {
    for (auto _ : state) benchmark::DoNotOptimize(readWhole(path).data());
}

// libjpeg hands its error callback only a pointer to the manager, which is cast back to this
// struct to reach the jump buffer. That works only while manager stays the first member.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

// The file read once and decoded by libjpeg into a buffer of pixels, nothing more.
bool decodeWithLibjpeg(const std::string& path) {
    const std::vector<unsigned char> file = readWhole(path);
    // Zeroed so that jpeg_destroy_decompress finds null pointers, and has nothing to free, if the
    // failure comes before libjpeg has set the decoder up.
    jpeg_decompress_struct decoder{};
    JpegErrors errors{};
    decoder.err = jpeg_std_error(&errors.manager);
    // libjpeg's default handler ends the process, and a replacement must not return to the
    // library. This one jumps back to the setjmp below, which then yields 1.
    errors.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->escape, 1);
    };
    // Declared ahead of setjmp so that a jump back stays inside its scope and does not skip its
    // destructor.
    std::vector<unsigned char> pixels;
    // Yields 0 when first reached and 1 after an error. It has to stand before the first libjpeg
    // call that can fail, or the handler would jump through an unset buffer.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, file.data(), file.size());
    jpeg_read_header(&decoder, TRUE);
    jpeg_start_decompress(&decoder);
    // The output fields hold their final values only after jpeg_start_decompress. With three
    // components a row 1920 pixels wide takes 1920 * 3 = 5760 bytes; widening first keeps the
    // products out of 32-bit arithmetic.
    const std::size_t rowBytes = std::size_t(decoder.output_width) * decoder.output_components;
    pixels.resize(rowBytes * decoder.output_height);
    // jpeg_read_scanlines advances output_scanline itself, so the row's address is worked out
    // afresh before each call and the loop needs no counter.
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = pixels.data() + rowBytes * decoder.output_scanline;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    benchmark::DoNotOptimize(pixels.data());
    return true;
}

void openLibjpeg(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        if (!decodeWithLibjpeg(path)) state.SkipWithError("libjpeg failed");
    }
}

// --- Copy ------------------------------------------------------------------------------

// Runs xclip -o for the clipboard's PNG while this program's events keep flowing, since
// the program itself may be the one serving it.
qsizetype pastePng() {
    // Returns the number of bytes pasted, with 0 standing for failure: an xclip that never starts
    // leaves received empty, and a non-zero exit code discards whatever came.
    QProcess paste;
    paste.start(QStringLiteral("xclip"), kClipboardPng + QStringList{QStringLiteral("-o")});
    QByteArray received;
    while (paste.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        received += paste.readAllStandardOutput();
    }
    received += paste.readAllStandardOutput();
    return paste.exitCode() == 0 ? received.size() : 0;
}

// Times the click and the whole paste together. The check is on length alone: pngBytes is the size
// of encodeFastPng's result for the same image in main.
void copyOurs(benchmark::State& state, app::frmScreenCapture& window, qsizetype pngBytes) {
    for (auto _ : state) {
        window.mnuCopy_Click();
        if (pastePng() != pngBytes) state.SkipWithError("the paste got other bytes");
    }
}

// xclip -i takes the clipboard before its first process ends; a second one keeps serving.
void copyXclip(benchmark::State& state, const QString& pngFile, qsizetype pngBytes) {
    for (auto _ : state) {
        QProcess serve;
        // The process that keeps serving inherits this output; with the null device it holds no
        // pipe to this program open.
        serve.setStandardOutputFile(QProcess::nullDevice());
        serve.start(QStringLiteral("xclip"),
                    kClipboardPng + QStringList{QStringLiteral("-i"), pngFile});
        // Waiting here keeps the paste from starting before the clipboard has changed hands. A
        // start that fails, or 30 seconds without an end, counts as an error.
        if (!serve.waitForFinished(30000) || serve.exitCode() != 0)
            state.SkipWithError("xclip -i failed");
        if (pastePng() != pngBytes) state.SkipWithError("the paste got other bytes");
    }
}

}  // namespace

// Prepares the source files and the window's picture, registers every benchmark, and only then
// runs them. The lambdas hold references to locals of main, so those must stay alive until
// RunSpecifiedBenchmarks returns.
int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so what remains is the program's name
    // and the two folders.
    if (argc != 3) {
        std::fputs("usage: OutputBench [benchmark flags] TMPFS_DIR DISK_DIR\n", stderr);
        return 2;
    }
    // Each folder gets a unique name in place of the X's and is deleted with its contents when
    // main returns.
    QTemporaryDir tmpfs(QDir(QFile::decodeName(argv[1])).filePath(QStringLiteral("output-XXXXXX")));
    QTemporaryDir disk(QDir(QFile::decodeName(argv[2])).filePath(QStringLiteral("output-XXXXXX")));
    if (!tmpfs.isValid() || !disk.isValid()) {
        std::fputs("cannot make the benchmark's folders\n", stderr);
        return 1;
    }
    bench::BenchScene scene;
    const QImage image = bench::photoPattern(scene.screenSize());
    const platform::PictureObject picture(image);

    const QString bmp = tmpfs.filePath(QStringLiteral("source.bmp"));
    // Saved by the program itself and read back below, so the plain write baselines hand over the
    // same number of bytes that SavePicture produces.
    platform::SavePicture(picture, bmp);
    QFile bmpFile(bmp);
    bmpFile.open(QIODevice::ReadOnly);
    const QByteArray bmpBytes = bmpFile.readAll();
    const QString jpeg = tmpfs.filePath(QStringLiteral("source.jpg"));
    writeFile(jpeg, encoded(image, "jpeg", kJpegQuality));
    // The baseline serves the very bytes the program offers.
    const QByteArray png = platform::encodeFastPng(image);
    const QString pngFile = tmpfs.filePath(QStringLiteral("source.png"));
    writeFile(pngFile, png);

    // Gives the window the picture that copyOurs will copy; it has to be the image png was made
    // from, or the lengths would not agree.
    scene.window().Picture2->setPicture(picture);
    platform::ModalSeam::scriptMessageBoxes([](const platform::ModalSeam::ShownMessage&) {});

    // Names are figure/side; the table pairs them by these names.
    std::vector<benchmark::internal::Benchmark*> benchmarks;
    for (const auto& [place, folder] : {std::pair{"tmpfs", &tmpfs}, std::pair{"disk", &disk}}) {
        // Lambdas take target by value because they run after this loop has ended; the picture and
        // the bytes belong to main and go by reference.
        const QString target = folder->filePath(QStringLiteral("saved.bmp"));
        const std::string name = std::string("save_") + place;
        benchmarks.push_back(benchmark::RegisterBenchmark(
            (name + "/ours").c_str(),
            [&picture, target](benchmark::State& s) { saveOurs(s, picture, target); }));
        benchmarks.push_back(benchmark::RegisterBenchmark(
            (name + "/write").c_str(), [&bmpBytes, target](benchmark::State& s) {
                // The path is converted once per call, before the timed loop starts.
                saveOneWrite(s, bmpBytes, nativePath(target));
            }));
        benchmarks.push_back(benchmark::RegisterBenchmark(
            (name + "/write_fsync").c_str(), [&bmpBytes, target](benchmark::State& s) {
                saveOneWriteSynced(s, bmpBytes, nativePath(target));
            }));
        benchmarks.push_back(benchmark::RegisterBenchmark(
            (name + "/qt").c_str(),
            [&image, target](benchmark::State& s) { saveQt(s, image, target); }));
    }
    benchmarks.push_back(benchmark::RegisterBenchmark(
        "open_jpeg/ours", [jpeg](benchmark::State& s) { openOurs(s, jpeg); }));
    benchmarks.push_back(benchmark::RegisterBenchmark(
        "open_jpeg/libjpeg", [jpeg](benchmark::State& s) { openLibjpeg(s, nativePath(jpeg)); }));
    benchmarks.push_back(benchmark::RegisterBenchmark(
        "open_bmp/ours", [bmp](benchmark::State& s) { openOurs(s, bmp); }));
    benchmarks.push_back(benchmark::RegisterBenchmark(
        "open_bmp/read", [bmp](benchmark::State& s) { openOneRead(s, nativePath(bmp)); }));
    benchmarks.push_back(benchmark::RegisterBenchmark(
        "copy/ours",
        [&scene, &png](benchmark::State& s) { copyOurs(s, scene.window(), png.size()); }));
    benchmarks.push_back(benchmark::RegisterBenchmark(
        "copy/xclip", [pngFile, &png](benchmark::State& s) { copyXclip(s, pngFile, png.size()); }));
    // Wall time is needed because much of the work happens outside this process's CPU time, in
    // xclip or in waiting for the disk. The setting also adds "/real_time" to the run names, which
    // ResultTable cuts off.
    for (benchmark::internal::Benchmark* registered : benchmarks)
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
