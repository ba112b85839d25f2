#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/core/PlatformError.h"
#include "platform/core/StartProgram.h"
#include "support/TestEnvironment.h"

namespace {

// Texts a shell would split, expand or run reach the program unchanged, one per argument,
// and it runs in the folder given.
TEST(StartProgramTest, StartsTheProgramWithItsArgumentsAsGiven) {
    QTemporaryDir folder;
    const QString program = testing_support::writeScript(
        folder.filePath("record-arguments"),
        "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\"\n"
        "mv \"$0.tmp\" \"$0.txt\"\n");
    const QString work = folder.filePath("work place");
    ASSERT_TRUE(QDir().mkpath(work));
    const QStringList arguments{"two words", "$HOME", "a;touch x", "'quoted'", "*", ""};

    platform::StartProgram(program, arguments, work);

    EXPECT_EQ(QString::fromUtf8(testing_support::waitForFileContents(program + ".txt")),
              (QStringList{work} + arguments).join('\n') + '\n');
    EXPECT_FALSE(QFile::exists(QDir(work).filePath("x")));
}

TEST(StartProgramTest, AProgramThatCannotStartIsAFailure) {
    QTemporaryDir folder;
    QFile notExecutable(folder.filePath("plain-file"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.close();
    for (const QString& program :
         {QString(), folder.filePath("missing"), notExecutable.fileName(), folder.path()})
        EXPECT_THROW(platform::StartProgram(program, {}, {}), platform::PlatformError)
            << program.toStdString();
}

}  // namespace

namespace {

// Texts a shell would act on, and others that only a careless quoting would split or mangle.
// %1 is a file whose existence would show that one of them ran as a command.
QStringList hostileTexts(const QString& canary) {
    return {
        QStringLiteral("$(touch %1)").arg(canary),
        QStringLiteral("`touch %1`").arg(canary),
        QStringLiteral("x; touch %1").arg(canary),
        QStringLiteral("x | touch %1").arg(canary),
        QStringLiteral("x && touch %1 #").arg(canary),
        QStringLiteral("line one\ntouch %1\n").arg(canary),
        QStringLiteral("-rf"),
        QStringLiteral("--help"),
        QStringLiteral("  two  spaces  "),
        QStringLiteral("it's \"quoted\" \\ back"),
        QStringLiteral("Grüße, Ωμέγα, 截图"),
        QStringLiteral("*"),
        QStringLiteral("$HOME ${PATH} %s %n"),
        QString(10000, QLatin1Char('a')),
    };
}

// A program that records its own path, its arguments and its working folder, each ended
// by a NUL, and moves the record into place only once complete.
class RecordingProgram {
public:
    explicit RecordingProgram(const QString& folder) : m_file(QDir(folder).filePath("record")) {
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile script(m_file);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "out='%1'\n"
                                    "{ printf '%s\\0' \"$0\" \"$@\"; pwd -P; } >\"$out.part\"\n"
                                    "mv \"$out.part\" \"$out\"\n")
                         .arg(recordFile())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static QString recordFile() { return s_recordFolder->filePath("record.out"); }
    const QString& file() const { return m_file; }

    // What the program received: its path, then each argument, then its working folder.
    static QList<QByteArray> waitForRecord() {
        QFile record(recordFile());
        if (!testing_support::waitFor([&] { return record.exists(); }, std::chrono::seconds(10)))
            return {};
        if (!record.open(QIODevice::ReadOnly)) return {};
        QByteArray bytes = record.readAll();
        record.remove();
        if (bytes.endsWith('\n')) bytes.chop(1);  // pwd's line end
        return bytes.split('\0');
    }

    static inline QTemporaryDir* s_recordFolder = nullptr;

private:
    QString m_file;
};

class StartProgramHostileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        RecordingProgram::s_recordFolder = &m_records;
        m_canary = QDir(m_records.path()).filePath("ran");
    }
    void TearDown() override { RecordingProgram::s_recordFolder = nullptr; }

    QTemporaryDir m_root;
    QTemporaryDir m_records;
    QString m_canary;
};

}  // namespace

TEST_F(StartProgramHostileTest, EachHostileTextArrivesAsExactlyOneArgumentAndNothingElseRuns) {
    const RecordingProgram program(m_root.filePath("plain"));
    for (const QString& text : hostileTexts(m_canary)) {
        SCOPED_TRACE(text.left(60).toStdString());
        platform::StartProgram(program.file(), {text, QStringLiteral("after")}, m_root.path());
        const QList<QByteArray> record = RecordingProgram::waitForRecord();
        ASSERT_EQ(record.size(), 4);
        EXPECT_EQ(record[1], text.toUtf8());
        EXPECT_EQ(record[2], "after");
    }
    EXPECT_FALSE(QFile::exists(m_canary));
}

// The program's own folder is where a further copy is started from, with that folder as
// its working folder; any name a user can give a folder must still start that very file.
TEST_F(StartProgramHostileTest, AProgramInAFolderWithAHostileNameIsStartedThereByItsPath) {
    // A folder name holds no '/', so the canary is a bare name: a shell would make it in
    // the working folder of the one who started it, or of the started program.
    const QString canary = QStringLiteral("ran-%1").arg(QCoreApplication::applicationPid());
    for (QString text : hostileTexts(canary)) {
        if (text.size() > 200) continue;  // one folder name holds 255 bytes; see below
        SCOPED_TRACE(text.toStdString());
        const QString folder = m_root.filePath(text);
        const RecordingProgram program(folder);
        platform::StartProgram(program.file(), {}, folder);
        const QList<QByteArray> record = RecordingProgram::waitForRecord();
        ASSERT_EQ(record.size(), 2);
        EXPECT_EQ(record[0], program.file().toUtf8());
        EXPECT_EQ(record[1], QDir(folder).canonicalPath().toUtf8());
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(canary)));
    }
    EXPECT_FALSE(QFile::exists(canary));
}

// Past the system's limit on a path's length no program can be started by that path: the
// start fails as an error, and nothing runs instead.
TEST_F(StartProgramHostileTest, AProgramPathOfTenThousandCharactersFailsAsAnError) {
    QString file = m_root.path();
    while (file.size() < 10000) file += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    EXPECT_THROW(platform::StartProgram(file + "/record", {}, m_root.path()),
                 platform::PlatformError);
    EXPECT_FALSE(QFile::exists(RecordingProgram::recordFile()));
}
