#include "main/frmDravelin.h"

void frmDravelin::dirUp_MouseDown(int, int, int, int) {}
void frmDravelin::dirDown_MouseDown(int, int, int, int) {}
void frmDravelin::lblPathDown_Click() {}
void frmDravelin::cmdMapNew_Click() {}
void frmDravelin::FillFilesUpSub() {}
void frmDravelin::FillFilesDownSub() {}
