#include "BoardFixture.h"
#include "BookmarkText.h"
#include "IniFiles32.h"
#include "PageCommands.h"
#include "PageDisplay.h"
#include "PathNames.h"
#include "RecordOps.h"

#include <QProcess>
#include <QtTest>

using BookmarkText::mark;
using BookmarkText::names;

namespace {

// Another program writes the file: a shell command with the file as $F and
// the new contents (if any) as $NEW.
void outside(const QByteArray& file, const QString& script, const QByteArray& contents = {})
{
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("F"), PathNames::toQt(file));
    env.insert(QStringLiteral("NEW"), QString::fromLatin1(contents.toBase64()));
    sh.setProcessEnvironment(env);
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    QVERIFY(sh.waitForFinished(30000));
    QCOMPARE(sh.exitCode(), 0);
}

// How another program puts new contents in place.
const QString kReplace = QStringLiteral(R"(echo "$NEW" | base64 -d > "$F.new" && mv "$F.new" "$F")");
const QString kInPlace = QStringLiteral(R"(echo "$NEW" | base64 -d 1<> "$F")");
const QString kTruncate = QStringLiteral(R"(: > "$F")");
const QString kDelete = QStringLiteral(R"(rm "$F")");

QByteArray threePages(const QByteArray& job = "Job")
{
    return BookmarkText::file({"News", "Work", "Misc"},
                              {{"News", mark(1, "Paper")}, {"Work", mark(1, job)}, {"Misc", mark(1, "Odds")}});
}

QStringList captions(const BoardState& state)
{
    QStringList out;
    for (const ButtonFace& face : state.buttons())
        if (!face.caption.isEmpty())
            out << QString::fromLatin1(face.caption);
    return out;
}

} // namespace

class TestDiskChanges : public QObject
{
    Q_OBJECT

    // The program as it runs: the watch follows the file; page "Work" shown.
    std::unique_ptr<BoardFixture> make()
    {
        auto f = std::make_unique<BoardFixture>();
        f->writeFile("Disk.LYK", threePages());
        f->writeFile("lyk.ini", "[File]\r\nName=" + f->path("Disk.LYK") + "\r\n");
        f->followFiles();
        f->start();
        f->board->command([&] { f->board->pages().selectTab(1); });
        return f;
    }

private slots:
    void outsideChangeIsShown_data();
    void outsideChangeIsShown();
    void ownSavesAreNoNews();
    void carriedBookmarkStaysCarried();
    void changeWhileACommandAsksIsKept();
    void deletedFileIsSaidAndNotMadeAgain_data();
    void deletedFileIsSaidAndNotMadeAgain();
};

void TestDiskChanges::outsideChangeIsShown_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("faces");

    const QByteArray withSynced =
        BookmarkText::file({"News", "Work", "Misc", "Synced"}, {{"News", mark(1, "Paper")},
                                                                {"Work", mark(1, "Job") + mark(2, "Second")},
                                                                {"Misc", mark(1, "Odds")},
                                                                {"Synced", mark(1, "Sync")}});
    QTest::newRow("replaced: a page and a bookmark more")
        << kReplace << withSynced << QStringList{"News", "Work", "Misc", "Synced"} << "Work"
        << QStringList{"Job", "Second"};
    // Same size, within the same moment: only the watch can tell.
    QTest::newRow("edited in place, same size")
        << kInPlace << threePages("Jab") << QStringList{"News", "Work", "Misc"} << "Work" << QStringList{"Jab"};
    QTest::newRow("the page shown is gone: its neighbour")
        << kReplace << BookmarkText::file({"News", "Misc"}, {{"News", mark(1, "Paper")}, {"Misc", mark(1, "Odds")}})
        << QStringList{"News", "Misc"} << "Misc" << QStringList{"Odds"};
    QTest::newRow("the page shown renamed elsewhere")
        << kReplace
        << BookmarkText::file({"Misc", "News", "Work"},
                              {{"News", mark(1, "Paper")}, {"Work", mark(1, "Job")}, {"Misc", mark(1, "Odds")}})
        << QStringList{"Misc", "News", "Work"} << "Work" << QStringList{"Job"};
}

void TestDiskChanges::outsideChangeIsShown()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, tabs);
    QFETCH(QString, shown);
    QFETCH(QStringList, faces);
    auto f = make();
    QCOMPARE(f->state.currentPage(), QByteArray("Work"));
    const QString titleBefore = f->state.title();
    outside(f->path("Disk.LYK"), how, contents);
    QTRY_COMPARE(f->state.outsideChanges(), 1);
    QCOMPARE(names(f->state.tabs()), tabs);
    QCOMPARE(QString::fromLatin1(f->state.currentPage()), shown);
    QCOMPARE(captions(f->state), faces);
    QVERIFY(f->state.title().contains(QLatin1String(": Page ")));
    if (tabs.size() != 3)
        QVERIFY(f->state.title() != titleBefore);
    // Nothing was written back.
    QCOMPARE(f->readFile("Disk.LYK"), contents);
}

void TestDiskChanges::ownSavesAreNoNews()
{
    auto f = make();
    f->ui.answer(QStringLiteral("Mine"));
    f->board->command([&] { f->board->pageCommands().MAddPageTab1Click(); });
    TIniFile32(f->store, f->path("Disk.LYK")).WriteString("Work", "02N", "Direct");
    QTest::qWait(200);
    QCOMPARE(f->state.outsideChanges(), 0);
    QVERIFY(names(f->state.tabs()).contains(QStringLiteral("Mine")));
}

void TestDiskChanges::carriedBookmarkStaysCarried()
{
    auto f = make();
    f->board->command([&] { f->board->records().beginPlacing("Work", "01", true); });
    QVERIFY(f->board->records().placing());
    QByteArray changed = f->readFile("Disk.LYK");
    changed.replace("01N=Paper", "01N=Paper Today");
    outside(f->path("Disk.LYK"), kReplace, changed);
    QTRY_COMPARE(f->state.outsideChanges(), 1);
    QVERIFY(f->board->records().placing());
    QCOMPARE(f->board->records().placingTitle(), QByteArray("Job"));
    // Put down on the next page: the other program's change stays.
    f->board->command([&] { f->board->pages().selectTab(2); }, CommandKind::WhilePlacing);
    f->board->command([&] { f->board->records().placeAt("B02"); }, CommandKind::WhilePlacing);
    QCOMPARE(BookmarkText::titles(f->store, f->path("Disk.LYK"), "Misc"), (QStringList{"01:Odds", "02:Job"}));
    QCOMPARE(BookmarkText::titles(f->store, f->path("Disk.LYK"), "News"), QStringList{"01:Paper Today"});
}

void TestDiskChanges::changeWhileACommandAsksIsKept()
{
    auto f = make();
    // A sync tool brings a page while the page name dialog is open.
    f->ui.whileOpen = [&](const ScriptedPrompter::Question& q) {
        if (q.kind != QLatin1String("pageName"))
            return;
        QByteArray synced = f->readFile("Disk.LYK");
        synced.replace("Tab3=Misc\r\n", "Tab3=Misc\r\nTab4=Synced\r\n");
        synced.replace("Count=3", "Count=4");
        synced += "[Synced]\r\n01N=Sync\r\n01U=http://sync.example/\r\n";
        outside(f->path("Disk.LYK"), kReplace, synced);
    };
    f->ui.answer(QStringLiteral("Mine"));
    f->board->command([&] { f->board->pageCommands().MAddPageTab1Click(); });
    f->ui.whileOpen = nullptr;
    const QStringList tabs = BookmarkText::tabs(f->store, f->path("Disk.LYK"));
    QVERIFY2(tabs.contains(QStringLiteral("Synced")) && tabs.contains(QStringLiteral("Mine")),
             qPrintable(tabs.join(QLatin1Char(','))));
    QCOMPARE(BookmarkText::titles(f->store, f->path("Disk.LYK"), "Synced"), QStringList{"01:Sync"});
    QTRY_COMPARE(names(f->state.tabs()), tabs);
}

void TestDiskChanges::deletedFileIsSaidAndNotMadeAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer"); // Write Again, Open File, Leave It
    QTest::newRow("deleted, left") << kDelete << 2;
    QTest::newRow("deleted, written again") << kDelete << 0;
    QTest::newRow("moved away, left") << QStringLiteral(R"(mv "$F" "$F.elsewhere")") << 2;
}

void TestDiskChanges::deletedFileIsSaidAndNotMadeAgain()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    auto f = make();
    const QByteArray before = f->readFile("Disk.LYK");
    f->ui.answer(answer);
    outside(f->path("Disk.LYK"), how);
    QTRY_COMPARE(f->ui.asked.size(), 1);
    const ScriptedPrompter::Question& q = f->ui.asked[0];
    QCOMPARE(q.kind, QStringLiteral("choice"));
    QCOMPARE(q.text, QStringLiteral("Bookmark File Gone"));
    QCOMPARE(q.options, (QStringList{"Write Again", "Open File", "Leave It"}));
    QCOMPARE(
        q.lines.first(),
        QStringLiteral("%1 was deleted or moved away by another program.").arg(PathNames::toQt(f->path("Disk.LYK"))));
    if (answer == 0) {
        // Written back as Lynkor last read it.
        QCOMPARE(f->readFile("Disk.LYK"), before);
        return;
    }
    QVERIFY(!QFile::exists(PathNames::toQt(f->path("Disk.LYK"))));
    // A command that writes the file says why it cannot, and makes nothing.
    f->ui.answer(QStringLiteral("Mine"));
    f->board->command([&] { f->board->pageCommands().MAddPageTab1Click(); });
    QVERIFY(!QFile::exists(PathNames::toQt(f->path("Disk.LYK"))));
    QVERIFY2(f->ui.messages().join(QLatin1Char('|')).contains(QLatin1String("Lynkor did not make it again")),
             qPrintable(f->ui.messages().join(QLatin1Char('|'))));
    // Nor does closing the window.
    f->board->FormClose();
    QVERIFY(!QFile::exists(PathNames::toQt(f->path("Disk.LYK"))));
    // Once another program brings it back, Lynkor shows and writes it again.
    outside(f->path("Disk.LYK"), kReplace, before);
    QTRY_COMPARE(f->state.outsideChanges(), 1);
    f->ui.answer(QStringLiteral("Mine"));
    f->board->command([&] { f->board->pageCommands().MAddPageTab1Click(); });
    QVERIFY(BookmarkText::tabs(f->store, f->path("Disk.LYK")).contains(QStringLiteral("Mine")));
}

QTEST_GUILESS_MAIN(TestDiskChanges)
#include "tst_diskchanges.moc"
