#include "main/frmDravelin.h"

void frmDravelin::CopyMapsAndSubMapsSub() {}
void frmDravelin::CopyMapAndSubmapsIndienNodigSub() {}
