// Names that hold a backslash or bytes that are not UTF-8: every list shows a visible stand-in for
// what no font can draw, and such files still copy through the window under their very own names.

#include "controls/DirListBox.h"
#include "controls/ListBox.h"
#include "controls/ShownNames.h"
#include "support/PasteRuns.h"

#include "controls/FileListView.h"
#include <QAbstractItemView>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing;

namespace {

// The names below c:\odd, as bytes: a backslash, a Latin-1 byte, and a folder whose name ends in a
// byte that is never UTF-8.
const QByteArray backslashFile("back\\slash.txt");
const QByteArray latin1File("caf\xe9.txt");
const QByteArray oddFolder("map\xff");

QByteArray nativeBytes(const QString& nativePath) {
    return QFile::encodeName(nativePath);
}

void makeRawFile(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, content.constData(), static_cast<size_t>(content.size())), content.size());
    ::close(fd);
}

void makeOddTree(const TempDrives& drives) {
    const QByteArray root = nativeBytes(drives.native(QStringLiteral("c:\\odd")));
    createFile(drives.native(QStringLiteral("c:\\odd\\plain.txt")), "plain");
    makeRawFile(root + '/' + backslashFile, "backslash");
    makeRawFile(root + '/' + latin1File, "latin1");
    QCOMPARE(::mkdir((root + '/' + oddFolder).constData(), 0755), 0);
    makeRawFile(root + '/' + oddFolder + "/in.txt", "inside");
    createFolder(drives.native(QStringLiteral("d:\\dst")));
}

// Every file below folder as "relative/path=content", by bytes, sorted.
QByteArrayList rawPicture(const QByteArray& folder, const QByteArray& prefix = {}) {
    QByteArrayList picture;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr)
        return picture;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        ::lstat(path.constData(), &st);
        if (S_ISDIR(st.st_mode)) {
            picture += rawPicture(path, prefix + name + '/');
        } else {
            const int fd = ::open(path.constData(), O_RDONLY);
            QByteArray content(static_cast<qsizetype>(st.st_size), '\0');
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t got =
                    ::read(fd, content.data(), static_cast<size_t>(st.st_size));
                ::close(fd);
            }
            picture.append(prefix + name + '=' + content);
        }
    }
    ::closedir(dir);
    std::sort(picture.begin(), picture.end());
    return picture;
}

// What the view paints for each of its rows (first column), and the texts the rows hold.
QStringList shownTexts(const QAbstractItemView* view) {
    QStringList shown;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index));
        shown.append(delegate ? delegate->displayText(index.data(), view->locale())
                              : index.data().toString());
    }
    return shown;
}

QStringList heldTexts(const QAbstractItemView* view) {
    QStringList held;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        held.append(view->model()->index(row, 0).data().toString());
    return held;
}

bool drawable(const QString& text) {
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() >= 0xF000 && c.unicode() <= 0xF0FF; });
}

// Checks that the view paints every row with characters a font draws, that the stand-ins stand for
// the names given, and that the rows still hold the real texts.
void checkShown(const QAbstractItemView* view, const QStringList& standIns) {
    const QStringList shown = shownTexts(view);
    const QString what = view->objectName() + QStringLiteral(": ") + shown.join(QStringLiteral(" | "));
    QVERIFY2(std::all_of(shown.begin(), shown.end(), drawable), qPrintable(what));
    for (const QString& standIn : standIns)
        QVERIFY2(shown.join(QLatin1Char('|')).contains(standIn),
                 qPrintable(what + QStringLiteral(" lacks ") + standIn));
    const QStringList held = heldTexts(view);
    QVERIFY2(!std::all_of(held.begin(), held.end(), drawable), qPrintable(view->objectName()));
}

} // namespace

class TestShownNames : public QObject {
    Q_OBJECT
private slots:
    void standIns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain name") << "foto.jpg"
                                    << "foto.jpg";
        QTest::newRow("backslash") << QString::fromUtf16(u"a\uF05Cb") << QString::fromUtf16(u"a\u2216b");
        QTest::newRow("byte that is not UTF-8")
            << QString::fromUtf16(u"caf\uF0E9") << QString::fromUtf16(u"caf\uFFFD");
        QTest::newRow("real private character kept by bytes")
            << QString::fromUtf16(u"\uF0EF\uF081\uF09C") << QString::fromUtf16(u"\uFFFD\uFFFD\uFFFD");
        QTest::newRow("characters next to the range stay")
            << QString::fromUtf16(u"\uEFFF\uF100") << QString::fromUtf16(u"\uEFFF\uF100");
    }
    void standIns() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(controls::shownName(text), shown);
    }

    // Both ways of copying by name: the folder tree (which lists the folders in the exclusion list) and
    // the checked rows of the upper file list (whose texts are read back as file names).
    void everyListShowsAStandInAndTheCopyKeepsTheNames_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("folder and its subfolders") << 2;
        QTest::newRow("checked files") << 3;
    }
    void everyListShowsAStandInAndTheCopyKeepsTheNames() {
        QFETCH(int, command);
        WindowFixture fixture;
        makeOddTree(fixture.drives);
        frmDravelin& form = *fixture.form;
        const QString backslash{QChar(0x2216)};
        const QString byte{QChar(QChar::ReplacementCharacter)};

        chooseSourceFolder(fixture, QStringLiteral("c:\\odd"));
        checkShown(form.lvwFilesUp, {QStringLiteral("back") + backslash + QStringLiteral("slash.txt"),
                                     QStringLiteral("caf") + byte + QStringLiteral(".txt")});
        checkShown(form.dirUp, {QStringLiteral("map") + byte});
        if (command == 3)
            QTest::mouseClick(form.cmdSelectAllUp, Qt::LeftButton);
        chooseCopyCommand(fixture, command);
        chooseTargetFolder(fixture, QStringLiteral("d:\\dst"));

        PasteDriver driver(fixture);
        driver.whenReady = [&] {
            if (command == 2)
                checkShown(form.lstFindAllMaps, {QStringLiteral("map") + byte});
        };
        driver.paste(1);
        QCOMPARE(driver.closingStatus, copySucceeded);

        const QByteArray source = nativeBytes(fixture.drives.native(QStringLiteral("c:\\odd")));
        QByteArrayList expected = rawPicture(source);
        if (command == 3)
            expected.removeIf([](const QByteArray& line) { return line.startsWith(oddFolder + '/'); });
        QCOMPARE(rawPicture(nativeBytes(fixture.drives.native(QStringLiteral("d:\\dst")))), expected);
        chooseTargetFolder(fixture, QStringLiteral("d:\\dst"));
        checkShown(form.lvwFilesDown, {QStringLiteral("back") + backslash + QStringLiteral("slash.txt"),
                                       QStringLiteral("caf") + byte + QStringLiteral(".txt")});
    }
};

QTEST_MAIN(TestShownNames)
#include "tst_shownNames.moc"
