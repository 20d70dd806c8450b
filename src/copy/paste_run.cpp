#include "main/frmDravelin.h"

void frmDravelin::mnuPlakIndexItem_Click(int) {}
void frmDravelin::cmdPlakStart_Click() {
    StartPressed = true;
}
void frmDravelin::cmdPlakStop_Click() {
    StopPressed = true;
}
void frmDravelin::cmdPlakEnd_Click() {
    EndPressed = true;
}
void frmDravelin::closePastePanel() {}
