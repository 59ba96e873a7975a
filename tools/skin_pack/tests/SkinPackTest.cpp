// The skin is drawn from code at every build; two runs must give the same bytes, or the pack
// would change from build to build.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The drawing run keeps font caches for its whole life, as the build runs it.
QProcessEnvironment ToolEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces any inherited value. A leak report would make the tool exit with an error, and Draw
    // would count that as a failed run.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

bool Draw(const QString& folder, QString& error) {
    QProcess tool;
    tool.setProcessEnvironment(ToolEnvironment());
    tool.setProgram(QStringLiteral(VELK_SKIN_PACK_TOOL));
    tool.setArguments({folder});
    tool.start();
    // Also false when the tool could not be started, which errorString then explains.
    if (!tool.waitForFinished(120000)) {
        error = tool.errorString();
        return false;
    }
    error = QString::fromLocal8Bit(tool.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Paths are relative to the folder, so that lists from two different roots can be compared.
QStringList Files(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so without the sort equal folders could give unequal lists.
    files.sort();
    return files;
}

TEST(SkinPack, TwoRunsDrawTheSameBytes) {
    QTemporaryDir first(QDir::homePath() + QStringLiteral("/skinA-XXXXXX"));
    QTemporaryDir second(QDir::homePath() + QStringLiteral("/skinB-XXXXXX"));
    ASSERT_TRUE(first.isValid() && second.isValid());
    QString error;
    ASSERT_TRUE(Draw(first.path(), error)) << error.toStdString();
    ASSERT_TRUE(Draw(second.path(), error)) << error.toStdString();
    const QStringList files = Files(first.path());
    // Must hold before the loop, which opens files of the second folder by names taken from the
    // first.
    ASSERT_EQ(files, Files(second.path()));
    EXPECT_TRUE(files.contains(QStringLiteral("Frame.qrc")));
    EXPECT_TRUE(files.contains(QStringLiteral("HallRes.qrc")));
    // Keeps the comparison from passing on a run that wrote little more than the two lists.
    EXPECT_GT(files.size(), 100);
    for (const QString& name : files) {
        QFile a(first.filePath(name)), b(second.filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
    }
    // Every image the pack list names was written.
    QFile qrc(first.filePath(QStringLiteral("Frame.qrc")));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QString list = QString::fromUtf8(qrc.readAll());
    for (const QString& name : files)
        if (name.startsWith(QStringLiteral("Frame/"))) {
            // The brackets make the whole path match, so a longer name that merely contains this
            // one does not count.
            EXPECT_TRUE(list.contains(u'>' + name + u'<')) << name.toStdString();
        }
}

TEST(SkinPack, WithoutAFolderTheToolFails) {
    QProcess tool;
    tool.setProcessEnvironment(ToolEnvironment());
    tool.start(QStringLiteral(VELK_SKIN_PACK_TOOL), {});
    ASSERT_TRUE(tool.waitForFinished(60000));
    // 2 is the tool's usage error; a failed write gives 1, so this also tells which check stopped
    // it.
    EXPECT_EQ(tool.exitCode(), 2);
}

}  // namespace
