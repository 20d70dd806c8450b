#include "main/frmDravelin.h"

#include <QShowEvent>

namespace {
frmDravelin* theWindow = nullptr;
}

frmDravelin::frmDravelin(host::FileSystem& fileSystem, host::Toolkit& toolkit, QWidget* parent)
    : QMainWindow(parent)
    , drvUp(fileSystem)
    , drvDown(fileSystem)
    , filUp(fileSystem, {.archive = true, .hidden = true, .normal = true, .readOnly = true, .system = true})
    , filDown(fileSystem)
    , filFindAllMaps(fileSystem,
                     {.archive = true, .hidden = true, .normal = true, .readOnly = true, .system = true})
    , dirFindAllMaps(fileSystem)
    , comdialNewMap(toolkit)
    , fileSystem_(fileSystem)
    , toolkit_(toolkit) {
    theWindow = this;
    buildWindow();
    connectEvents();
}

frmDravelin::~frmDravelin() {
    if (theWindow == this)
        theWindow = nullptr;
}

frmDravelin& frmDravelin::instance() {
    return *theWindow;
}

void frmDravelin::buildWindow() {}
void frmDravelin::connectEvents() {}

void frmDravelin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
}

void frmDravelin::Form_Activate() {}
void frmDravelin::mnuExitItem_Click() {}
void frmDravelin::mnuHelpItem_Click() {}
void frmDravelin::DisableEnableFormSub() {}

QString pathLabelText(const QString& path) {
    return QStringLiteral(" ") + path;
}
