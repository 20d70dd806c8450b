#include "main/frmDravelin.h"

#include <algorithm>

// What the desktop around the window is told of a paste. The machine does not sleep while the tree is
// listed or the copy runs, and may again as soon as either ends; waiting for Start or End keeps
// nothing awake. The task bar shows the copy's progress while it runs. A copy that ran longer than
// longPaste_ announces how it ended, unless the user is looking at the window anyway.

namespace {

const QString sleepReason = QStringLiteral("Er worden bestanden gekopieerd");

constexpr int hundredths = 100;

} // namespace

void frmDravelin::keepAwakeForPaste() {
    if (keepingAwake_)
        return;
    keepingAwake_ = true;
    desktop_.keepAwake(sleepReason);
}

void frmDravelin::letSleepAfterPaste() {
    if (!keepingAwake_)
        return;
    keepingAwake_ = false;
    desktop_.allowSleep();
}

void frmDravelin::copyBeginsOnDesktop() {
    keepAwakeForPaste();
    copyBegan_ = std::chrono::steady_clock::now();
    showingProgress_ = true;
    progressShown_ = 0;
    desktop_.showProgress(0);
}

// The folder bar for a tree, the file bar otherwise: the one that goes from empty to full once in the
// run. A new value goes out when it reaches another hundredth, not at every file.
void frmDravelin::showProgressOnDesktop(const engine::PanelSnapshot& snapshot) {
    if (!showingProgress_)
        return;
    const std::optional<engine::BarState>& bar = CopyMode[2] ? snapshot.folders : snapshot.files;
    if (!bar || bar->total <= 0)
        return;
    const double fraction = std::clamp(double(bar->done) / bar->total, 0.0, 1.0);
    const int shown = static_cast<int>(fraction * hundredths);
    if (shown == progressShown_)
        return;
    progressShown_ = shown;
    desktop_.showProgress(fraction);
}

// closingText: what the panel says of the run's end, reduced to a notification's lines; empty when
// the run was broken off by a fault and nothing is to be announced.
void frmDravelin::copyEndsOnDesktop(const QString& closingText) {
    const bool wasShowing = showingProgress_;
    if (showingProgress_) {
        showingProgress_ = false;
        desktop_.hideProgress();
    }
    letSleepAfterPaste();
    if (!wasShowing || closingText.isEmpty())
        return;
    if (std::chrono::steady_clock::now() - copyBegan_ > longPaste_ && !desktop_.programIsActive())
        desktop_.notify(closingText);
}

// Exit during a paste: the task bar and the lock are given back before the program ends.
void frmDravelin::leaveDesktopAtExit() {
    copyEndsOnDesktop({});
}
