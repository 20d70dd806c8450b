#include "main/frmDravelin.h"

void frmDravelin::cmdZoekUp_Click() {}
void frmDravelin::cmdFileBoxUp_Click(int) {}
void frmDravelin::chkFileBoxUp_Click(int) {}
void frmDravelin::cmdSelectAllUp_Click() {}
void frmDravelin::cmdUnSelectAllUp_Click() {}
void frmDravelin::FilterFilesUpSub() {}
