// Turns one run's raw results into the table of medians and ratios. Run as
// `ResultTable RAW_DIR SIZE...`; for each SIZE (e.g. 1920x1080) it reads
// capture-SIZE.json, output-SIZE.json, selection-SIZE.json, first-SIZE-*.json,
// startup-SIZE-*.json, memory-SIZE-empty-*.json, memory-SIZE-captures-*.json,
// memory-SIZE-overlay-*.json, memory-SIZE-cycles-*.json, the whole-process runs
// process-SIZE-*.json (hyperfine's exports) and, for each Wayland desktop that ran,
// portal-DESKTOP-SIZE.json from RAW_DIR and prints a Markdown table. A SIZE with a window
// manager's name (1920x1080-openbox) reads capture-SIZE.json alone.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

using Samples = QMap<QString, QList<double>>;  // benchmark name -> milliseconds

// Takes its own copy because it sorts. An odd count gives the middle value; an even count the mean
// of the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4, middle is 2, and the result is (2 + 3) / 2 =
// 2.5.
std::optional<double> median(QList<double> values) {
    if (values.isEmpty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A file that is missing or does not parse gives an empty object and no error, so its benchmarks
// have no samples and the table shows "n/a".
QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Returns full paths in name order; no match gives an empty list, which callers use to leave a
// figure out.
QStringList filesMatching(const QDir& dir, const QString& pattern) {
    QStringList paths;
    for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

// Google Benchmark names the unit beside each time. 2500000 ns and 2500 us both become 2.5; "ms",
// or a unit not listed here, passes through unchanged.
double toMilliseconds(double time, const QString& unit) {
    if (unit == QLatin1String("ns")) return time / 1e6;
    if (unit == QLatin1String("us")) return time / 1e3;
    if (unit == QLatin1String("s")) return time * 1e3;
    return time;
}

// Every single repetition's wall time, by benchmark name; aggregates are left out.
void collectTimings(const QString& path, Samples& samples) {
    for (const QJsonValue entry : readJson(path).value(QStringLiteral("benchmarks")).toArray()) {
        const QJsonObject run = entry.toObject();
        if (run.value(QStringLiteral("run_type")).toString() != QLatin1String("iteration"))
            continue;
        // A run that called SkipWithError is marked this way, and its time measures nothing.
        if (run.value(QStringLiteral("error_occurred")).toBool()) continue;
        // Run names carry the run's settings after "figure/side"; the table pairs by those two.
        const QString name = run.value(QStringLiteral("run_name")).toString().section(u'/', 0, 1);
        // So "save_tmpfs/ours/real_time" is filed under "save_tmpfs/ours". Samples are appended,
        // so calling this for several files pools their repetitions under one name.
        samples[name].append(toMilliseconds(run.value(QStringLiteral("real_time")).toDouble(),
                                            run.value(QStringLiteral("time_unit")).toString()));
    }
}

// Works out the value inside each run first and takes the median afterwards, so a difference
// always pairs two numbers of the same process.
std::optional<double> medianOf(const QList<QJsonObject>& runs,
                               const std::function<double(const QJsonObject&)>& value) {
    QList<double> values;
    for (const QJsonObject& run : runs) values.append(value(run));
    return median(values);
}

// One line of the table. The ratio is stored and not derived from ours and baseline, because some
// figures turn it round to say "times faster". The target is only the printed text while meets
// does the judging, so the two have to change together.
struct Row {
    QString figure;
    QString size;
    std::optional<double> ours;
    std::optional<double> baseline;
    QString unit;
    std::optional<double> ratio;
    QString target;
    std::function<bool(double)> meets;  // empty: reported without a target
};

// Keeps a missing measurement apart from a measured zero, which prints as 0.00.
QString number(std::optional<double> value, int decimals) {
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("n/a");
}

// The last column has four states: a dash without a target, "no data" when there is a target but
// no ratio, otherwise yes or no. The missing ratio is tested first because meets needs a number.
QString line(const Row& row) {
    QString met = QStringLiteral("—");
    if (row.meets)
        met = !row.ratio              ? QStringLiteral("no data")
              : row.meets(*row.ratio) ? QStringLiteral("yes")
                                      : QStringLiteral("**no**");
    // %4, the unit, serves both time columns. All the values go into one arg() call, which
    // substitutes in a single pass, so a percent sign inside a figure's text is not taken for a
    // place marker.
    return QStringLiteral("| %1 | %2 | %3 %4 | %5 %4 | %6 | %7 | %8 |")
        .arg(row.figure, row.size, number(row.ours, 2), row.unit, number(row.baseline, 2),
             number(row.ratio, 2), row.target, met);
}

// A missing operand or a zero divisor gives no ratio, which prints as "n/a". Callers put ours
// first for a cost and the baseline first for a speed-up: 30 ms against our 10 ms gives 3.00 times
// faster.
std::optional<double> divided(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b == 0) return std::nullopt;
    return *a / *b;
}

// Shared by the plain sizes and the window manager runs, which differ only in the text for the
// screen column.
Row hideRow(const Samples& timings, const QString& screen) {
    const auto hide = median(timings.value(QStringLiteral("hide/ours")));
    const auto bare = median(timings.value(QStringLiteral("hide/bare")));
    return {QStringLiteral("2 Hide before the grab until off the screen, vs hide and round trip"),
            screen,
            hide,
            bare,
            QStringLiteral("ms"),
            divided(hide, bare),
            QStringLiteral("none"),
            {}};
}

// A run under a window manager (capture-SIZE-MANAGER.json): the steady capture and the hide.
QList<Row> windowManagerRows(const QDir& raw, const QString& label) {
    Samples timings;
    collectTimings(raw.filePath(QStringLiteral("capture-%1.json").arg(label)), timings);
    // "1920x1080-openbox" becomes "1920x1080 under openbox". The second section runs to the end of
    // the label, so a manager's name with a dash in it stays whole.
    const QString screen =
        label.section(u'-', 0, 0) + QStringLiteral(" under ") + label.section(u'-', 1);
    const auto steady = median(timings.value(QStringLiteral("capture_steady/ours")));
    const auto rawShm = median(timings.value(QStringLiteral("grab/raw_shm")));
    // The steady figure is judged in rowsFor only; here the same ratio is shown without a target.
    return {{QStringLiteral("2 Full capture into Picture2, steady state, vs raw"),
             screen,
             steady,
             rawShm,
             QStringLiteral("ms"),
             divided(steady, rawShm),
             QStringLiteral("none"),
             {}},
            hideRow(timings, screen)};
}

// A Wayland desktop: the program's whole command-line run and its capture beside the
// portal's request alone, and on wlroots desktops beside grim writing a PNG file.
QList<Row> portalRowsFor(const QDir& raw, const QString& desktop, const QString& size) {
    Samples timings;
    // For sway at 1920x1080 this reads portal-sway-1920x1080.json, whose benchmark names are those
    // PortalBench registers.
    collectTimings(raw.filePath(QStringLiteral("portal-%1-%2.json").arg(desktop, size)), timings);
    const auto at = [&timings](const char* name) {
        return median(timings.value(QString::fromLatin1(name)));
    };
    // Builds a row without a target; the judged rows below take one and fill in target and meets.
    const auto row = [&](const QString& figure, std::optional<double> ours,
                         std::optional<double> baseline) {
        return Row{QStringLiteral("11 %1: %2").arg(desktop, figure),
                   size,
                   ours,
                   baseline,
                   QStringLiteral("ms"),
                   divided(ours, baseline),
                   QStringLiteral("none"),
                   {}};
    };
    const auto call = at("portal/call");
    // The portal call alone is the baseline for this row and the two diagnoses after it, so their
    // ratios can be compared with one another.
    Row whole = row(QStringLiteral("--full-screen PNG, whole process, vs the portal call alone"),
                    at("portal/command_line"), call);
    whole.target = QStringLiteral("≤ 1.3");
    // With a call of 100 ms, a whole run of 125 ms gives 1.25 and meets the target, while 140 ms
    // gives 1.40 and does not.
    whole.meets = [](double r) { return r <= 1.3; };
    QList<Row> rows{
        whole,
        row(QStringLiteral("(diagnosis) capture into a picture vs the portal call alone"),
            at("portal/ours"), call),
        row(QStringLiteral("(diagnosis) the request and decode, no compositor wait, vs the call"),
            at("portal/request"), call),
    };
    // KDE: KWin's own interface, raw pixels through a pipe, where the program is listed.
    const auto kwin = at("portal/kwin_ours");
    // PortalBench registers the KWin benchmarks only where KWin serves it, and runs that ended in
    // an error were dropped on reading. No median therefore means no rows, in place of rows full
    // of "n/a".
    if (kwin) {
        Row direct = row(QStringLiteral("KWin's ScreenShot2: capture into a picture vs the portal "
                                        "call alone"),
                         kwin, call);
        direct.target = QStringLiteral("≤ 0.5");
        // At most half the portal call's time, that is, at least twice as fast.
        direct.meets = [](double r) { return r <= 0.5; };
        rows.append(direct);
        rows.append(row(QStringLiteral("(diagnosis) the ScreenShot2 request and pipe read alone "
                                       "vs the portal call"),
                        at("portal/kwin_call"), call));
    }
    const auto grimPng = at("portal/grim_png");
    // As with KWin, grim's rows appear only where grim could read the screen.
    if (grimPng) {
        rows.append(row(QStringLiteral("portal capture into a picture vs grim writing a PNG"),
                        at("portal/ours"), grimPng));
        rows.append(row(QStringLiteral("(diagnosis) our decode of grim's PNG vs grim"),
                        at("portal/decode"), grimPng));
        rows.append(row(QStringLiteral("(diagnosis) grim writing PPM, no PNG encode, vs grim PNG"),
                        at("portal/grim_ppm"), grimPng));
    }
    return rows;
}

// sway: the grab through the compositor's own screen copy beside grim reading the screen
// without encoding it, and beside the portal.
QList<Row> screenCopyRowsFor(const QDir& raw, const QString& size) {
    Samples timings;
    collectTimings(raw.filePath(QStringLiteral("screencopy-sway-%1.json").arg(size)), timings);
    const auto at = [&timings](const char* name) {
        return median(timings.value(QString::fromLatin1(name)));
    };
    // Unlike the row helper for the portal, this one is handed its ratio, because two of the
    // figures below divide the other way round.
    const auto row = [&](const QString& figure, std::optional<double> ours,
                         std::optional<double> baseline, std::optional<double> ratio) {
        return Row{QStringLiteral("11 sway: %1").arg(figure),
                   size,
                   ours,
                   baseline,
                   QStringLiteral("ms"),
                   ratio,
                   QStringLiteral("none"),
                   {}};
    };
    // The screen copy alone, set against grim here and against the portal's request further down;
    // "screencopy/ours" is the capture that also includes the compositor wait.
    const auto copy = at("screencopy/copy");
    const auto grim = at("screencopy/grim_ppm");
    Row againstGrim = row(QStringLiteral("screen copy into a picture vs grim writing PPM to "
                                         "/dev/null"),
                          copy, grim, divided(copy, grim));
    againstGrim.target = QStringLiteral("≤ 2");
    // 12 ms against grim's 8 ms gives 1.50 and passes; a copy that takes more than twice grim's
    // time fails.
    againstGrim.meets = [](double r) { return r <= 2; };
    const auto ours = at("screencopy/ours");
    const auto portal = at("screencopy/portal");
    const auto portalRequest = at("screencopy/portal_request");
    const auto commandLine = at("screencopy/command_line");
    // Where a label says "times faster", the portal's time is divided by ours: 80 ms against 20 ms
    // prints 4.00, and a larger ratio is the better one.
    return {
        againstGrim,
        row(QStringLiteral("portal capture vs screen copy capture, both after the compositor "
                           "wait (times faster)"),
            ours, portal, divided(portal, ours)),
        row(QStringLiteral("(diagnosis) the portal's request and decode vs the screen copy "
                           "alone (times faster)"),
            copy, portalRequest, divided(portalRequest, copy)),
        row(QStringLiteral("(diagnosis) --full-screen BMP, whole process, vs grim writing PPM"),
            commandLine, grim, divided(commandLine, grim)),
    };
}

// The picture leaving and entering the program: Save As, Open and Copy.
QList<Row> outputRowsFor(const QDir& raw, const QString& size) {
    Samples timings;
    collectTimings(raw.filePath(QStringLiteral("output-%1.json").arg(size)), timings);
    // Takes a QString and not a literal because the Save As names are put together in the loop
    // below.
    const auto at = [&timings](const QString& name) { return median(timings.value(name)); };
    // The plain row without a target; the next helper starts from it and adds a limit.
    const auto diagnosis = [&size](const QString& figure, std::optional<double> ours,
                                   std::optional<double> baseline) {
        return Row{figure,
                   size,
                   ours,
                   baseline,
                   QStringLiteral("ms"),
                   divided(ours, baseline),
                   QStringLiteral("none"),
                   {}};
    };
    const auto row = [&diagnosis](const QString& figure, std::optional<double> ours,
                                  std::optional<double> baseline, double limit) {
        Row judged = diagnosis(figure, ours, baseline);
        // The printed target and the test come from the same limit, so they cannot drift apart.
        // The lambda copies the limit since it is called only when the row is printed.
        judged.target = QStringLiteral("≤ %1").arg(limit);
        judged.meets = [limit](double r) { return r <= limit; };
        return judged;
    };
    QList<Row> rows;
    // The names mirror OutputBench's registrations: "tmpfs" gives "save_tmpfs/ours",
    // "save_tmpfs/write" and so on. A name changed on one side only shows up here as "n/a".
    for (const QString& place : {QStringLiteral("tmpfs"), QStringLiteral("disk")}) {
        const QString name = QStringLiteral("save_%1/").arg(place);
        const auto ours = at(name + QStringLiteral("ours"));
        const auto qt = at(name + QStringLiteral("qt"));
        rows.append(
            row(QStringLiteral("7 Save As BMP 24-bit on %1: SavePicture vs one write").arg(place),
                ours, at(name + QStringLiteral("write")), 1.5));
        // Turned round on purpose: Qt's 45 ms over our 15 ms gives 3.00, and the target is a lower
        // bound. The columns still show SavePicture as ours.
        rows.append(
            {QStringLiteral("7 QImage::save BMP on %1 vs SavePicture (times faster)").arg(place),
             size, ours, qt, QStringLiteral("ms"), divided(qt, ours), QStringLiteral("≥ 1.5"),
             [](double r) { return r >= 1.5; }});
        // The fsync baseline is shown for comparison only; the plain write above is the one that
        // carries the limit.
        rows.append(diagnosis(
            QStringLiteral("7 (diagnosis) SavePicture vs one write and fsync on %1").arg(place),
            ours, at(name + QStringLiteral("write_fsync"))));
    }
    // The q90 in the label is OutputBench's kJpegQuality.
    rows.append(row(QStringLiteral("8 Open JPEG q90: LoadPicture vs libjpeg into a buffer"),
                    at(QStringLiteral("open_jpeg/ours")), at(QStringLiteral("open_jpeg/libjpeg")),
                    1.1));
    rows.append(row(QStringLiteral("8 Open BMP: LoadPicture vs one read"),
                    at(QStringLiteral("open_bmp/ours")), at(QStringLiteral("open_bmp/read")), 1.5));
    rows.append(row(QStringLiteral("9 Copy until xclip -o holds the PNG vs xclip -i serving it"),
                    at(QStringLiteral("copy/ours")), at(QStringLiteral("copy/xclip")), 1.3));
    return rows;
}

// The selection: the crop's release and the rectangle overlay, timed and held.
QList<Row> selectionRowsFor(const QDir& raw, const QString& size) {
    // Joins two sources: the timed figures come from one benchmark file, the memory figures from
    // MemoryProbe's separate runs, one JSON object per process.
    Samples timings;
    collectTimings(raw.filePath(QStringLiteral("selection-%1.json").arg(size)), timings);
    const auto at = [&timings](const char* name) {
        return median(timings.value(QString::fromLatin1(name)));
    };
    QList<Row> rows;
    // Both sides are fractions of a full screen's work, so the ratio stays comparable between
    // screen sizes.
    const auto crop = at("crop/ours"), rowCopy = at("crop/memcpy");
    rows.append({QStringLiteral("5 Crop release, a quarter of the picture, vs one memcpy per row"),
                 size, crop, rowCopy, QStringLiteral("ms"), divided(crop, rowCopy),
                 QStringLiteral("≤ 1.5"), [](double r) { return r <= 1.5; }});
    const auto overlay = at("overlay/ours"), paint = at("overlay/view_paint");
    rows.append(
        {QStringLiteral("6 Overlay, grab done to on the screen, vs the full capture's paint"), size,
         overlay, paint, QStringLiteral("ms"), divided(overlay, paint), QStringLiteral("≤ 1.5"),
         [](double r) { return r <= 1.5; }});

    QList<QJsonObject> overlays;
    for (const QString& path :
         filesMatching(raw, QStringLiteral("memory-%1-overlay-*.json").arg(size)))
        overlays.append(readJson(path));
    // Makes a reader for one key, in units of a million bytes. The closure keeps only the pointer,
    // which is enough because every key passed is a string literal.
    const auto megabytes = [](const char* key) {
        return [key](const QJsonObject& run) {
            return run.value(QString::fromLatin1(key)).toDouble() / 1e6;
        };
    };
    // Subtracts inside one run, so what differs from process to process cancels out. Runs going
    // from 10 to 12, 20 to 21 and 5 to 9 MB grow by 2, 1 and 4, and their median is 2. The result
    // is negative when memory shrank.
    const auto difference = [](const char* later, const char* earlier) {
        return [later, earlier](const QJsonObject& run) {
            return (run.value(QString::fromLatin1(later)).toDouble() -
                    run.value(QString::fromLatin1(earlier)).toDouble()) /
                   1e6;
        };
    };
    // What the overlay adds to the empty view, measured in pictures: 9 MB more with a picture of
    // 8.3 MB gives 1.08, just inside the limit.
    const auto heldOverlay = medianOf(overlays, difference("heldWithOverlay", "heldEmpty"));
    const auto screen = medianOf(overlays, megabytes("pictureBytes"));
    rows.append({QStringLiteral("6 Held with the overlay up minus empty view, per screen"), size,
                 heldOverlay, screen, QStringLiteral("MB"), divided(heldOverlay, screen),
                 QStringLiteral("≤ 1.1"), [](double r) { return r <= 1.1; }});

    QList<QJsonObject> cycles;
    for (const QString& path :
         filesMatching(raw, QStringLiteral("memory-%1-cycles-*.json").arg(size)))
        cycles.append(readJson(path));
    const auto picture = medianOf(cycles, megabytes("pictureBytes"));
    // Only used for the label; it is the N that MemoryProbe was started with.
    const auto count = medianOf(cycles, [](const QJsonObject& run) {
        return run.value(QStringLiteral("cycles")).toDouble();
    });
    // The 5 is MemoryProbe's kWarmUpCaptures written out by hand, so the two belong together. With
    // no runs the label ends in 0 and the numbers are "n/a".
    const QString span = QStringLiteral("cycle 5 to %1").arg(count ? int(*count) : 0);
    // The warm-up sample is taken after the fifth cycle, so one-off allocations of the first
    // rounds do not count as growth.
    const auto held = medianOf(cycles, difference("heldAfterLast", "heldAfterWarmUp"));
    rows.append(
        {QStringLiteral("10 Growth over capture, rectangle, crop, copy, save, %1, per picture")
             .arg(span),
         size, held, picture, QStringLiteral("MB"), divided(held, picture),
         QStringLiteral("≤ 0.05"), [](double r) { return r <= 0.05; }});
    // The parts of that growth, for telling where it lies: no target of their own.
    const auto part = [&](const QString& what, const char* later, const char* earlier) {
        // Each part is divided by the same picture size as the total above, so the ratios can be
        // set side by side. The key names must match those written by MemoryProbe's cycles().
        const auto grown = medianOf(cycles, difference(later, earlier));
        rows.append({QStringLiteral("10 (part) %1, %2, per picture").arg(what, span),
                     size,
                     grown,
                     picture,
                     QStringLiteral("MB"),
                     divided(grown, picture),
                     QStringLiteral("none"),
                     {}});
    };
    part(QStringLiteral("resident set without segments"), "residentOwnAfterLast",
         "residentOwnAfterWarmUp");
    part(QStringLiteral("heap in use"), "heapInUseAfterLast", "heapInUseAfterWarmUp");
    // The earlier sample was taken without trimming the heap, so this part can come out below zero
    // when the allocator gave back pages it already held at warm-up.
    part(QStringLiteral("resident set without segments after malloc_trim"), "residentOwnAfterTrim",
         "residentOwnAfterWarmUp");
    part(QStringLiteral("shared segments"), "sharedSegmentsAfterLast", "sharedSegmentsAfterWarmUp");
    return rows;
}

// Start-up until the window is drawn, with the first capture's memory readied and without.
Row startUpRow(const QDir& raw, const QString& size) {
    // The two kinds of run share one file pattern and are told apart by the backend name each file
    // records: "shm" is the readied start, "get-image" the plain one. Other names are collected
    // but not shown.
    QMap<QString, QList<double>> byBackend;
    for (const QString& path : filesMatching(raw, QStringLiteral("startup-%1-*.json").arg(size))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonObject run = QJsonDocument::fromJson(file.readAll()).object();
        byBackend[run.value(QStringLiteral("backend")).toString()].append(
            run.value(QStringLiteral("milliseconds")).toDouble());
    }
    const auto readied = median(byBackend.value(QStringLiteral("shm")));
    const auto plain = median(byBackend.value(QStringLiteral("get-image")));
    // Readying the memory may add 5 percent at most: 210 ms against 200 ms gives exactly 1.05 and
    // still passes.
    return {QStringLiteral("2 Start-up until the window is drawn, first capture readied vs not"),
            size,
            readied,
            plain,
            QStringLiteral("ms"),
            divided(readied, plain),
            QStringLiteral("≤ 1.05"),
            [](double r) { return r <= 1.05; }};
}

// Builds all the in-process rows for one size, in the order they are printed. The core figures
// appear even without data, as "n/a"; the start-up, selection, output and desktop rows appear only
// when their files exist.
QList<Row> rowsFor(const QDir& raw, const QString& size) {
    // A plain size such as 1920x1080 has no dash, so a dash marks a window manager run, which has
    // two rows and none of the rest.
    if (size.contains(u'-')) return windowManagerRows(raw, size);
    Samples timings;
    collectTimings(raw.filePath(QStringLiteral("capture-%1.json").arg(size)), timings);
    Samples first;
    // Each process supplies a single first capture, so the samples of all the files are pooled and
    // the median is taken across processes.
    for (const QString& path : filesMatching(raw, QStringLiteral("first-%1-*.json").arg(size)))
        collectTimings(path, first);
    const auto at = [](const Samples& samples, const char* name) {
        return median(samples.value(QString::fromLatin1(name)));
    };

    QList<Row> rows;
    const auto oursRaw = at(timings, "grab/ours");
    const auto rawShm = at(timings, "grab/raw_shm");
    const auto qt = at(timings, "grab/qt");
    rows.append({QStringLiteral("1 GrabWindowImage vs raw MIT-SHM get-image"), size, oursRaw,
                 rawShm, QStringLiteral("ms"), divided(oursRaw, rawShm), QStringLiteral("≤ 1.2"),
                 [](double r) { return r <= 1.2; }});
    // Qt's time over ours, so 10 is a lower bound: 50 ms against 4 ms gives 12.50 and passes.
    rows.append({QStringLiteral("1 Qt's grab vs GrabWindowImage (times faster)"), size, oursRaw, qt,
                 QStringLiteral("ms"), divided(qt, oursRaw), QStringLiteral("≥ 10"),
                 [](double r) { return r >= 10; }});
    const auto ownConnection = at(timings, "grab/own_connection");
    rows.append({QStringLiteral("1 (diagnosis) the same grab on its own X connection vs raw"),
                 size,
                 ownConnection,
                 rawShm,
                 QStringLiteral("ms"),
                 divided(ownConnection, rawShm),
                 QStringLiteral("none"),
                 {}});
    const auto firstOurs = at(first, "capture_first/ours");
    const auto firstRaw = at(first, "capture_first/raw_shm");
    rows.append({QStringLiteral("2 Full capture into Picture2, first of a run, vs raw"),
                 size,
                 firstOurs,
                 firstRaw,
                 QStringLiteral("ms"),
                 divided(firstOurs, firstRaw),
                 QStringLiteral("none"),
                 {}});
    const auto steady = at(timings, "capture_steady/ours");
    rows.append({QStringLiteral("2 Full capture into Picture2, steady state, vs raw"), size, steady,
                 rawShm, QStringLiteral("ms"), divided(steady, rawShm), QStringLiteral("≤ 2.0"),
                 [](double r) { return r <= 2.0; }});
    // Compares two of our own times, so the baseline column holds the steady capture and not
    // another program.
    rows.append({QStringLiteral("2 Full capture, first of a run, vs steady state"), size, firstOurs,
                 steady, QStringLiteral("ms"), divided(firstOurs, steady), QStringLiteral("≤ 2.0"),
                 [](double r) { return r <= 2.0; }});
    // Sizes without start-up runs get no row at all.
    if (!filesMatching(raw, QStringLiteral("startup-%1-*.json").arg(size)).isEmpty())
        rows.append(startUpRow(raw, size));
    rows.append(hideRow(timings, size));
    const auto pump = at(timings, "pump/ours");
    const auto poll = at(timings, "pump/poll");
    // Qt's own dispatch, a few milliseconds over all the passes: nothing a user waits for.
    rows.append(
        {QStringLiteral("3 (diagnosis) capture wait, 1 + 20000 DoEvents, vs 20001 bare poll"),
         size,
         pump,
         poll,
         QStringLiteral("ms"),
         divided(pump, poll),
         QStringLiteral("none"),
         {}});

    // The same probe run with a count of 0 and with many captures; the first gives the cost of the
    // window alone.
    QList<QJsonObject> empty, captured;
    for (const QString& path :
         filesMatching(raw, QStringLiteral("memory-%1-empty-*.json").arg(size)))
        empty.append(readJson(path));
    for (const QString& path :
         filesMatching(raw, QStringLiteral("memory-%1-captures-*.json").arg(size)))
        captured.append(readJson(path));
    const auto megabytes = [](const char* key) {
        return [key](const QJsonObject& run) {
            return run.value(QString::fromLatin1(key)).toDouble() / 1e6;
        };
    };
    const auto peakEmpty = medianOf(empty, megabytes("heldPeak"));
    const auto peakCaptured = medianOf(captured, megabytes("heldPeak"));
    const auto picture = medianOf(captured, megabytes("pictureBytes"));
    // The two peaks come from different processes and cannot be paired run by run, so the medians
    // are taken first and then subtracted. Both must exist, otherwise the row shows no data.
    std::optional<double> extra;
    if (peakEmpty && peakCaptured) extra = *peakCaptured - *peakEmpty;
    rows.append({QStringLiteral("4 Peak memory holding a capture minus empty view, per picture"),
                 size, extra, picture, QStringLiteral("MB"), divided(extra, picture),
                 QStringLiteral("≤ 1.3"), [](double r) { return r <= 1.3; }});
    // Here both samples belong to one run, so the subtraction comes before the median.
    const auto growth = medianOf(captured, [](const QJsonObject& run) {
        return (run.value(QStringLiteral("heldAfterLast")).toDouble() -
                run.value(QStringLiteral("heldAfterWarmUp")).toDouble()) /
               1e6;
    });
    const auto count = medianOf(captured, [](const QJsonObject& run) {
        return run.value(QStringLiteral("captures")).toDouble();
    });
    // The limit is a twentieth of a picture over all the captures after warm-up, so a program that
    // kept even one extra picture would show about 1 and fail. The 5 in the text is again
    // MemoryProbe's warm-up count.
    rows.append({QStringLiteral("4 Growth from capture 5 to capture %1, per picture")
                     .arg(count ? int(*count) : 0),
                 size, growth, picture, QStringLiteral("MB"), divided(growth, picture),
                 QStringLiteral("≤ 0.05"), [](double r) { return r <= 0.05; }});
    if (QFile::exists(raw.filePath(QStringLiteral("selection-%1.json").arg(size))))
        rows.append(selectionRowsFor(raw, size));
    if (QFile::exists(raw.filePath(QStringLiteral("output-%1.json").arg(size))))
        rows.append(outputRowsFor(raw, size));
    // Fixes the order of the desktops in the table; one that was not measured leaves no trace.
    for (const QString& desktop :
         {QStringLiteral("sway"), QStringLiteral("gnome"), QStringLiteral("kde")})
        if (QFile::exists(raw.filePath(QStringLiteral("portal-%1-%2.json").arg(desktop, size))))
            rows.append(portalRowsFor(raw, desktop, size));
    if (QFile::exists(raw.filePath(QStringLiteral("screencopy-sway-%1.json").arg(size))))
        rows.append(screenCopyRowsFor(raw, size));
    return rows;
}

// Every run's wall time of each whole-process command, by the name it ran under, and each
// round's mean CPU time (user and system; hyperfine keeps no single runs' CPU times).
void collectProcessTimings(const QString& path, Samples& wall, Samples& cpu) {
    for (const QJsonValue entry : readJson(path).value(QStringLiteral("results")).toArray()) {
        const QJsonObject result = entry.toObject();
        const QString name = result.value(QStringLiteral("command")).toString();
        // hyperfine exports seconds, hence the factor: 0.025 becomes 25 ms.
        for (const QJsonValue time : result.value(QStringLiteral("times")).toArray())
            wall[name].append(time.toDouble() * 1e3);
        // One value per command and file, not per run. A user time of 0.012 s and a system time of
        // 0.008 s make a single sample of 20 ms.
        cpu[name].append((result.value(QStringLiteral("user")).toDouble() +
                          result.value(QStringLiteral("system")).toDouble()) *
                         1e3);
    }
}

// When no candidate has any samples, the name stays empty and the median unset, so the ratio built
// on it is "n/a".
struct Fastest {
    QString name;
    std::optional<double> median;
};

Fastest fastestOf(const Samples& samples, const QStringList& names) {
    Fastest fastest;
    for (const QString& name : names) {
        const auto time = median(samples.value(name));
        // The first program with samples is taken as it comes, later ones only if strictly faster,
        // so a tie goes to the name listed first. Programs that were not measured are passed over.
        if (time && (!fastest.median || *time < *fastest.median)) fastest = {name, time};
    }
    return fastest;
}

// The files of the whole-process runs, name to size in bytes (process-SIZE-files.txt).
QMap<QString, double> fileSizes(const QDir& raw, const QString& size) {
    // A line holds a name and a byte count, such as "ours.png 2500000". Lines that do not split
    // into exactly two fields are skipped, and a missing list gives an empty map.
    QMap<QString, double> sizes;
    QFile list(raw.filePath(QStringLiteral("process-%1-files.txt").arg(size)));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return sizes;
    while (!list.atEnd()) {
        const QList<QByteArray> fields = list.readLine().simplified().split(' ');
        if (fields.size() == 2) sizes.insert(QString::fromUtf8(fields[0]), fields[1].toDouble());
    }
    return sizes;
}

QList<Row> wholeProcessRows(const QDir& raw, const QString& size) {
    const QStringList runs = filesMatching(raw, QStringLiteral("process-%1-*.json").arg(size));
    if (runs.isEmpty()) return {};  // a size measured in-process only
    // Wall and CPU times are kept apart under the same command names, so the same lookups work on
    // either.
    Samples processes, cpu;
    for (const QString& path : runs) collectProcessTimings(path, processes, cpu);
    const auto at = [&](const char* name) { return median(processes.value(QLatin1String(name))); };
    // Encoding a PNG costs far more than writing raw pixels, so our PNG run is judged against
    // these alone, while the BMP run has to beat the whole list below.
    const QStringList pngPeers{QStringLiteral("scrot-png"), QStringLiteral("maim-png"),
                               QStringLiteral("import-png")};
    const QStringList peers =
        pngPeers + QStringList{QStringLiteral("scrot-bmp"), QStringLiteral("xwd")};
    const QString ms = QStringLiteral("ms");

    QList<Row> rows;
    const Fastest fastest = fastestOf(processes, peers);
    const auto bmp = at("ours-bmp");
    // The peer is chosen by its median and named in the label, so it can change from one size to
    // the next. The ratio is peer over ours: 60 ms against 20 ms gives 3.00.
    rows.append(
        {QStringLiteral("12 Whole process, BMP file, vs the fastest peer (%1) (times faster)")
             .arg(fastest.name),
         size, bmp, fastest.median, ms, divided(fastest.median, bmp), QStringLiteral("≥ 2"),
         [](double r) { return r >= 2; }});
    const Fastest fastestPng = fastestOf(processes, pngPeers);
    const auto png = at("ours-png");
    // A cost ratio this time, smaller being better: 40 ms against the peer's 60 ms gives 0.667 and
    // just passes.
    rows.append({QStringLiteral("12 Whole process, PNG file, vs the fastest PNG peer (%1)")
                     .arg(fastestPng.name),
                 size, png, fastestPng.median, ms, divided(png, fastestPng.median),
                 QStringLiteral("≤ 0.67"), [](double r) { return r <= 0.67; }});
    const QMap<QString, double> bytes = fileSizes(raw, size);
    // A name missing from the list gives no value, not a size of 0. The return type is spelled out
    // because the two returns have different types.
    const auto megabytes = [&](const char* name) -> std::optional<double> {
        const auto found = bytes.constFind(QLatin1String(name));
        if (found == bytes.cend()) return std::nullopt;
        return *found / 1e6;
    };
    const auto ourFile = megabytes("ours.png");
    const auto scrotFile = megabytes("scrot.png");
    // Set beside the PNG time so that speed gained by compressing less becomes visible: a file
    // more than a quarter larger than scrot's misses the target.
    rows.append({QStringLiteral("12 PNG file size vs scrot's"), size, ourFile, scrotFile,
                 QStringLiteral("MB"), divided(ourFile, scrotFile), QStringLiteral("≤ 1.25"),
                 [](double r) { return r <= 1.25; }});
    for (const QString& peer : peers) {
        // Like is compared with like: peers whose name ends in "png" face our PNG run, the others,
        // xwd among them, our BMP run.
        const auto ours = peer.endsWith(QLatin1String("png")) ? png : bmp;
        const auto theirs = median(processes.value(peer));
        rows.append({QStringLiteral("12 (peer) ours (%1) vs %2")
                         .arg(peer.endsWith(QLatin1String("png")) ? "PNG" : "BMP", peer),
                     size,
                     ours,
                     theirs,
                     ms,
                     divided(ours, theirs),
                     QStringLiteral("none"),
                     {}});
    }
    // CPU time does not count waiting for a busy machine's processors.
    const Fastest fastestCpu = fastestOf(cpu, peers);
    // The fastest peer is looked up again by CPU time and may be another program than the one with
    // the shortest wall time. The samples are each round's means, so this is a median of means.
    const auto bmpCpu = median(cpu.value(QStringLiteral("ours-bmp")));
    rows.append({QStringLiteral("12 (CPU time) BMP file vs the fastest peer (%1) (times less)")
                     .arg(fastestCpu.name),
                 size,
                 bmpCpu,
                 fastestCpu.median,
                 ms,
                 divided(fastestCpu.median, bmpCpu),
                 QStringLiteral("none"),
                 {}});
    const Fastest fastestPngCpu = fastestOf(cpu, pngPeers);
    const auto pngCpu = median(cpu.value(QStringLiteral("ours-png")));
    rows.append({QStringLiteral("12 (CPU time) PNG file vs the fastest PNG peer (%1)")
                     .arg(fastestPngCpu.name),
                 size,
                 pngCpu,
                 fastestPngCpu.median,
                 ms,
                 divided(pngCpu, fastestPngCpu.median),
                 QStringLiteral("none"),
                 {}});
    const auto startUp = at("ours-startup");
    // Tells how much of the PNG run is start-up: 5 ms out of 25 ms prints 0.20.
    rows.append({QStringLiteral("12 (diagnosis) start-up alone (--version) vs the PNG file run"),
                 size,
                 startUp,
                 png,
                 ms,
                 divided(startUp, png),
                 QStringLiteral("none"),
                 {}});
    const auto pipe = at("ours-stdout-png");
    // A ratio near 1 means that writing to a file costs about as much as writing to a pipe.
    rows.append({QStringLiteral("12 (diagnosis) PNG into a pipe vs the PNG file run"),
                 size,
                 pipe,
                 png,
                 ms,
                 divided(pipe, png),
                 QStringLiteral("none"),
                 {}});
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's name, the folder and at least one size.
    if (arguments.size() < 3) {
        std::fputs("usage: ResultTable RAW_DIR SIZE...\n", stderr);
        return 2;
    }
    const QDir raw(arguments[1]);
    QStringList lines{
        QStringLiteral("| Figure | Screen | Ours | Baseline | Ratio | Target | Met |"),
        QStringLiteral("|---|---|---|---|---|---|---|")};
    for (const QString& size : arguments.mid(2)) {
        // A label with a window manager's name finds process files only under that full label, so
        // it normally adds nothing from the second function.
        for (const Row& row : rowsFor(raw, size) + wholeProcessRows(raw, size))
            lines.append(line(row));
    }
    // Converted to UTF-8 because the targets and empty cells use characters outside ASCII. The
    // table goes out in one call, and the exit status is 0 whether or not the targets were met.
    std::puts(lines.join(u'\n').toUtf8().constData());
    return 0;
}
