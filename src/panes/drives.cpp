#include "main/frmDravelin.h"

void frmDravelin::lstDrivesUp_Click() {}
void frmDravelin::lstDrivesDown_Click() {}
void frmDravelin::ChangeDriveUpSub() {}
void frmDravelin::ChangeDriveDownSub() {}
void frmDravelin::ShowDiskSpaceSub() {}
