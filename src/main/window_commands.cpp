#include "main/frmDravelin.h"
#include "main/messages.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>

#include <chrono>

namespace {

// How long Exit waits for the file being copied to move on. It waits however long the file takes
// while its bytes move; a drive that answers nothing for this long keeps that file from ever getting
// its name: the program ends regardless, and the next run into that folder removes what is left of it.
constexpr std::chrono::milliseconds exitQuietLimit{2000};

} // namespace

void frmDravelin::mnuExitItem_Click() {
    // No question, no clean-up, nothing saved; but a file being copied is first completed, and no
    // later one begun.
    if (runningJob_ != nullptr) {
        StopPressed = true;
        runningJob_->requestExit(exitQuietLimit);
    }
    leaveDesktopAtExit();
    toolkit_.endProgram();
}

void frmDravelin::mnuHelpItem_Click() {
    const QString lb = LineBreak;
    const QString text =
        QStringLiteral("Werkwijze van dit programma:") + lb + lb +
        QStringLiteral("Zoek de gewenste directorie op.") + lb + lb + QStringLiteral("Of:") + lb + lb +
        QStringLiteral("Vul in zoek de te zoeken files op ( max. 255 tekens ).") + lb +
        QStringLiteral("Vink aan het type files.") + lb + QStringLiteral("Druk op 'start zoeken'.") + lb +
        lb + lb + QString::fromUtf8("Maak een keuze uit de Kopiëerlijst.") + lb + lb +
        QStringLiteral("Maak tenslotte een keuze uit de Plaklijst") + lb + lb +
        QStringLiteral("Selecteer boven en plak onder!") + lb + lb +
        QStringLiteral("Alleen in de lijst onder kunnen er nieuwe mappen worden aangemaakt!");
    toolkit_.messageBox(text, host::MessageIcon::Information, messageTitle());
}

// Locks or unlocks the menus "Kopiëer", "Plakken" and "Help" and both panes; "Menu" and Exit stay usable.
void frmDravelin::DisableEnableFormSub() {
    mnuCopyItem->setEnabled(FormEnabled);
    mnuCopyItem->menuAction()->setEnabled(FormEnabled);
    mnuPlakItem->setEnabled(FormEnabled);
    mnuPlakItem->menuAction()->setEnabled(FormEnabled);
    mnuHelpItem->setEnabled(FormEnabled);
    fraUp->setEnabled(FormEnabled);
    fraDown->setEnabled(FormEnabled);
}
