#include "main/frmDravelin.h"

void frmDravelin::mnuCopyUpIndexItem_Click(int) {}
