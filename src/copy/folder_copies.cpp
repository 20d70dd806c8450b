#include "main/frmDravelin.h"

void frmDravelin::CopyMapSub() {}
void frmDravelin::CopyMapIndienNodigSub() {}
void frmDravelin::CopySelectedFilesSub() {}
void frmDravelin::CopySelectedFilesIndienNodigSub() {}
