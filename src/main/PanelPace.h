#pragma once

// How often the paste panel shows a running copy: by time, not by file, so that the window's work does
// not grow with the files and the window stays alive however many there are.
struct PanelPace {
    int pumpIntervalMs = 15;     // events handled at least this often (plus the file under way)
    int figuresIntervalMs = 100; // the target drive's figures read at most this often
};
