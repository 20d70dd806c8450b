#include "main/frmDravelin.h"
#include "main/modDravelin.h"

void modDravelin::FindAllMapsSub() {}
void frmDravelin::cmdExcludeDirs_Click() {}
void frmDravelin::lstFindAllMaps_Click() {}
void frmDravelin::lstFindAllMaps_MouseDown(int, int, int, int) {}
void frmDravelin::cmdPlakWisSelected_Click() {}
