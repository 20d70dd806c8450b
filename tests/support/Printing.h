#pragma once

// The program's own values by name in the message of a failed QCOMPARE. QTest finds a toString
// overload in the namespace of the compared type.

#include "controls/FileSource.h"
#include "host/FileSystem.h"
#include "host/Toolkit.h"

#include <QByteArray>

#include <initializer_list>
#include <utility>

namespace testing {

// "Type::Name" for a value among the named ones, as a copy that QTest frees; a value without a name
// (one cast from a number) as the type and the number.
template <typename Enum>
char* printed(Enum value, const char* type, std::initializer_list<std::pair<Enum, const char*>> names) {
    QByteArray text(type);
    for (const auto& [named, name] : names)
        if (named == value)
            return qstrdup(text.append("::").append(name).constData());
    return qstrdup(
        text.append('(').append(QByteArray::number(static_cast<int>(value))).append(')').constData());
}

} // namespace testing

namespace host {

inline char* toString(const ProbeMask& mask) {
    return testing::printed(mask, "ProbeMask",
                            {{ProbeMask::PlainFiles, "PlainFiles"}, {ProbeMask::FoldersToo, "FoldersToo"}});
}

inline char* toString(const FolderMatch& match) {
    return testing::printed(
        match, "FolderMatch",
        {{FolderMatch::Exact, "Exact"}, {FolderMatch::ExactOrSingleCaseTwin, "ExactOrSingleCaseTwin"}});
}

inline char* toString(const ReadOnlyDetail& detail) {
    return testing::printed(detail, "ReadOnlyDetail",
                            {{ReadOnlyDetail::Needed, "Needed"}, {ReadOnlyDetail::NotNeeded, "NotNeeded"}});
}

inline char* toString(const MessageIcon& icon) {
    return testing::printed(icon, "MessageIcon",
                            {{MessageIcon::None, "None"}, {MessageIcon::Information, "Information"}});
}

} // namespace host

namespace controls {

inline char* toString(const FileAttribute& attribute) {
    return testing::printed(attribute, "FileAttribute",
                            {{FileAttribute::Archive, "Archive"},
                             {FileAttribute::Hidden, "Hidden"},
                             {FileAttribute::Normal, "Normal"},
                             {FileAttribute::ReadOnly, "ReadOnly"},
                             {FileAttribute::System, "System"}});
}

} // namespace controls
