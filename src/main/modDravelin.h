#pragma once

// The module's two procedures; they reach the window's public members through its one instance.
namespace modDravelin {

// Makes frmDravelin::PathWithBackslash end in one backslash (an empty path stays empty).
void MakePathWithBackslashSub();
// Lists the source folder and every folder below it in lstFindAllMaps.
void FindAllMapsSub();

} // namespace modDravelin
