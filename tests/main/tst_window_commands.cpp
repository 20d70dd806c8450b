/*
 * Triggers the Help and Exit entries and the routine that switches the form on and off, then reads
 * the outcome from the widgets and from the recording toolkit. The toolkit notes messages and the
 * request to end, so a test goes on after either and can count them. Each case builds its own
 * window, so no count carries over from another.
 */
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "support/Printing.h"
#include "support/WindowFixture.h"
#include "support/WindowTestAccess.h"

#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace testing;

class TestWindowCommands : public QObject {
    Q_OBJECT
private slots:
    void helpText() {
        WindowFixture fixture;
        fixture.form->mnuHelpItem->trigger();
        QCOMPARE(fixture.toolkit.messages.size(), 1);
        const host::RecordingToolkit::Message& box = fixture.toolkit.messages[0];
        const QString lb = QStringLiteral("\n\r");
        const QString expected =
            QStringLiteral("Werkwijze van dit programma:") + lb + lb +
            QStringLiteral("Zoek de gewenste directorie op.") + lb + lb + QStringLiteral("Of:") + lb + lb +
            QStringLiteral("Vul in zoek de te zoeken files op ( max. 255 tekens ).") + lb +
            QStringLiteral("Vink aan het type files.") + lb + QStringLiteral("Druk op 'start zoeken'.") + lb +
            lb + lb + QString::fromUtf8("Maak een keuze uit de Kopiëerlijst.") + lb + lb +
            QStringLiteral("Maak tenslotte een keuze uit de Plaklijst") + lb + lb +
            QStringLiteral("Selecteer boven en plak onder!") + lb + lb +
            QStringLiteral("Alleen in de lijst onder kunnen er nieuwe mappen worden aangemaakt!");
        QCOMPARE(box.prompt, expected);
        // The breaks add up as 2 + 2 + 2 after the first three texts, 1 + 1 + 3 after the search
        // steps and 2 + 2 + 2 after the rest. As the pairs and the single characters all number
        // 17, no line feed or return stands outside a pair.
        QCOMPARE(box.prompt.count(lb), 17);
        QCOMPARE(box.prompt.count(QLatin1Char('\n')), 17);
        QCOMPARE(box.prompt.count(QLatin1Char('\r')), 17);
        QVERIFY(box.prompt.contains(QStringLiteral("zoeken'.\n\r\n\r\n\rMaak")));
        QVERIFY(box.prompt.endsWith(QStringLiteral("aangemaakt!")));
        QCOMPARE(box.icon, host::MessageIcon::Information);
        QCOMPARE(box.title, QStringLiteral("Zelvarin"));
    }

    void exitEndsTheProgram() {
        WindowFixture fixture;
        fixture.form->mnuExitItem->trigger();
        // The request to end is counted and control returns here, so the test can also see that no
        // question was asked.
        QCOMPARE(fixture.toolkit.endCalls, 1);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
    }

    void disableEnableForm() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        // Plakken is off after start-up. Without this line its check below would hold even if the
        // routine never touched it.
        form.mnuPlakItem->setEnabled(true); // as after a copy command

        // The routine takes no argument and goes by FormEnabled, so the flag must be set before
        // the call. Tests see the state as const and write it through WindowTestAccess.
        WindowTestAccess::writableState(form).FormEnabled = false;
        form.DisableEnableFormSub();
        QVERIFY(!form.mnuCopyItem->menuAction()->isEnabled());
        QVERIFY(!form.mnuPlakItem->menuAction()->isEnabled());
        QVERIFY(!form.mnuHelpItem->isEnabled());
        QVERIFY(!form.fraUp->isEnabled());
        QVERIFY(!form.fraDown->isEnabled());
        // A disabled frame makes everything in it unusable.
        QVERIFY(!form.dirUp->isEnabled());
        QVERIFY(!form.cmdFileBoxUp[2]->isEnabled());
        QVERIFY(!form.lstDrivesDown->isEnabled());
        // "Menu" and Exit stay usable.
        QVERIFY(form.mnuMenuItem->menuAction()->isEnabled());
        QVERIFY(form.mnuExitItem->isEnabled());

        // A disabled Help does nothing.
        form.mnuHelpItem->trigger();
        QCOMPARE(fixture.toolkit.messages.size(), 0);

        // The same routine undoes its work when the flag is true, frames and their contents
        // included.
        WindowTestAccess::writableState(form).FormEnabled = true;
        form.DisableEnableFormSub();
        QVERIFY(form.mnuCopyItem->menuAction()->isEnabled());
        QVERIFY(form.mnuPlakItem->menuAction()->isEnabled());
        QVERIFY(form.mnuHelpItem->isEnabled());
        QVERIFY(form.fraUp->isEnabled());
        QVERIFY(form.fraDown->isEnabled());
        QVERIFY(form.dirUp->isEnabled());
    }
};

QTEST_MAIN(TestWindowCommands)
#include "tst_window_commands.moc"
