#include "main/frmDravelin.h"

void frmDravelin::CopyFileSub(const QString&, const QString&, const QString&, const QString&) {}
void frmDravelin::ShowCopyInfoSub(const QString&, const QString&) {}
