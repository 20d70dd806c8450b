#pragma once

#include "main/FixedWidthText.h"

#include <QString>

#include <array>

// The variables that the procedures of the window and of modDravelin share. The public part is
// reached by modDravelin through the window's one instance.
struct DravelinPublicState {
    qint32 ErrorCode = 0;      // number of the error that ended the last copy routine; 0 = none
    QString ErrorPath;         // the file or folder that error concerns, where it names one
    QString ErrorDetail;       // what exactly is wrong there, where the number alone does not say it
    qint32 MoreErrors = 0;     // how many more the target would refuse, found before anything was written
    QString PathWithBackslash; // argument and result of MakePathWithBackslashSub
    QString BronDirectorie;    // the source folder
    QString DoelDirectorie;    // the target folder
    qint32 FilesCopied = 0;    // files copied in the current paste run
};

struct DravelinPrivateState {
    bool FormEnabled = false;    // whether the menus and both panes are usable
    bool Loading = false;        // the start-up sequence is running
    FixedWidthText<2> LineBreak; // line feed then carriage return
    QString ForbiddenChars;      // characters refused in a search pattern
    qint32 PlakMode = 0;         // 1 = overwrite, 2 = only where needed
    FixedWidthText<1> DriveUp;   // drive letter the upper folder list is to show
    QString LastPathUp;          // folder to return to when an upper drive change fails
    FixedWidthText<1> DriveDown; // drive letter the lower folder list is to show
    QString LastPathDown;        // folder to return to when a lower drive change fails
    bool StartPressed = false;
    bool StopPressed = false;
    bool EndPressed = false;
    QString DefaultPattern;         // the default search pattern of the upper pane
    QString DrivePath;              // the path whose drive the next space query measures
    std::array<bool, 4> CopyMode{}; // indexes 1 to 3: the chosen copy command
};
